// SPDX-License-Identifier: MIT
// hostile.h: what the world editor's tests of hostile projects share: a project directory
// with a secret outside it, a local port that notes any connection, the files that try to
// reach them, and the reader run over the project.
#pragma once

#include "rasters.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kt {

const WorldArgs kAlps{0, 0, 600, 2820};  // 47 N, 10 E

// A GeoTIFF in degrees around the tile of kAlps: 30 arc-seconds a pixel, 9.9 .. 10.9 E and
// 46.9 .. 47.9 N, heights 300 + 20 per column - 7 per row.
inline RasterToMake alps() {
    return RasterToMake{"GTiff", 4326, {9.9, 1 / 120.0, 0, 47.9, 0, -1 / 120.0}, 120, 120,
                        [](double u, double v) { return 20 * u - 7 * v + 300; }};
}

// A .vrt over the place of alps() whose band reads `source`.
inline std::string vrt_of(const std::string& source) {
    return "<VRTDataset rasterXSize=\"120\" rasterYSize=\"120\"><SRS>EPSG:4326</SRS>"
           "<GeoTransform>9.9, 0.008333333333, 0, 47.9, 0, -0.008333333333</GeoTransform>"
           "<VRTRasterBand dataType=\"Float32\" band=\"1\"><SimpleSource>"
           "<SourceFilename relativeToVRT=\"0\">" + source + "</SourceFilename><SourceBand>1</SourceBand>"
           "</SimpleSource></VRTRasterBand></VRTDataset>\n";
}

// A .vrt whose band is the raw bytes of `file`, one a pixel, over the tile of kAlps.
inline std::string raw_vrt(const std::string& file) {
    return "<VRTDataset rasterXSize=\"10\" rasterYSize=\"10\"><SRS>EPSG:4326</SRS>"
           "<GeoTransform>9.9, 0.1, 0, 47.9, 0, -0.1</GeoTransform>"
           "<VRTRasterBand dataType=\"Byte\" band=\"1\" subClass=\"VRTRawRasterBand\">"
           "<SourceFilename relativeToVRT=\"0\">" + file + "</SourceFilename></VRTRasterBand></VRTDataset>\n";
}

// A TCP port on 127.0.0.1 that listens and is never answered: a request shows as a
// connection waiting to be accepted.
struct LocalPort {
    int fd = -1;
    int port = 0;
    LocalPort() {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(fd, 4) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port = ntohs(addr.sin_port);
    }
    ~LocalPort() { close(fd); }
    std::string url(const std::string& name) const {
        return "/vsicurl/http://127.0.0.1:" + std::to_string(port) + "/" + name;
    }
    bool reached() const {
        int c = accept(fd, nullptr, nullptr);
        if (c >= 0) close(c);
        return c >= 0;
    }
};

// A zip archive at path holding `members` (name, bytes), made by Python's zipfile.
inline void make_zip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members) {
    qt::TempDir work;
    std::string script = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n";
    for (size_t k = 0; k < members.size(); ++k) {
        qt::write_file(work.file(std::to_string(k)), members[k].second);
        script += "z.write(sys.argv[2]+'/" + std::to_string(k) + "','" + members[k].first + "')\n";
    }
    script += "z.close()\n";
    ASSERT_EQ(qt::run_program({"/usr/bin/python3", "-c", script, path, work.path()}, {}, work.path()), 0);
}

// What the reader made of a project: its result, its lines and the tile.
struct Reading {
    ReaderResult result;
    std::string said;
    std::vector<int16_t> tile;
};

inline Reading read_project(const std::string& dir, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    Reading r;
    r.tile.assign(size_t(kTileSampleCount), -1);
    testing::internal::CaptureStderr();
    r.result = read_elevation(dir.c_str(), kAlps, kSpacing, limit, r.tile.data());
    r.said = testing::internal::GetCapturedStderr();
    return r;
}

}  // namespace kt
