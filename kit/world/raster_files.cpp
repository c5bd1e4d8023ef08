// SPDX-License-Identifier: MIT
// raster_files.cpp: the elevation files of a project, and what the library may open of them.
//
// The rasters are the regular files of the project directory and of every folder below its
// "dem" folder (named in any case), and the rasters inside the zip archives there, which are
// read in place ("/vsizip/{archive}/member"). A raster may read only regular files inside the
// project: the file itself after resolving links, its side files (a .prj beside an .asc, a
// world file beside a GeoTIFF) and, for a .vrt, every source it names, at any depth. The
// library is told which side files exist, so it never looks for others and never opens a
// FIFO, where a read would wait for ever. Each file is opened only by the driver its name stands for, whatever
// its content claims: a .tif holding a .vrt's text is no GeoTIFF, and is passed over.
#include "world.h"

#include "win16.h"
#include "win16_host.h"

#include <cpl_error.h>
#include <cpl_minixml.h>
#include <cpl_string.h>
#include <cpl_vsi.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFolderDepth = 8;   // folders below dem/ searched
constexpr int kVrtDepth = 8;      // .vrt files within .vrt files
constexpr off_t kVrtBytes = 16 << 20;  // a .vrt is read whole, by the editor and the library

constexpr long kZipEntries = 10000;     // an archive with more is not listed
constexpr double kBlockBytes = 64.0 * 1024 * 1024;  // a raster whose block needs more is passed over

// The formats read, by the ending of a file's name: the library's driver for it, and what a
// file of that name that the driver cannot open is not.
struct Format {
    const char* ending;
    const char* driver;
    const char* what;
};
const Format kFormats[] = {
    {".hgt", "SRTMHGT", "an SRTM tile"}, {".tif", "GTiff", "a GeoTIFF"},     {".tiff", "GTiff", "a GeoTIFF"},
    {".asc", "AAIGrid", "an ASCII grid"}, {".dem", "USGSDEM", "a USGS DEM"}, {".dt0", "DTED", "a DTED file"},
    {".dt1", "DTED", "a DTED file"},      {".dt2", "DTED", "a DTED file"},   {".vrt", "VRT", "a GDAL .vrt"},
    {".hgt.gz", "SRTMHGT", "a gzipped SRTM tile"}, {".tif.gz", "GTiff", "a gzipped GeoTIFF"},
    {".tiff.gz", "GTiff", "a gzipped GeoTIFF"},
};

const char kGzip[] = "/vsigzip/";  // a gzipped raster is read in place through this prefix

bool checks_off = false;  // turn_off_raster_checks_for_tests

// Files that go with rasters (side files) or with downloads (notes, checksums): no line.
const char* const kCompanionEndings[] = {".prj", ".aux.xml", ".tfw", ".tifw", ".wld", ".ovr", ".msk", ".xml",
                                         ".txt", ".md", ".pdf", ".html", ".htm", ".json", ".md5", ".sha256",
                                         ".ini"};

bool is_named(const std::string& name, const char* ending) {
    size_t n = std::strlen(ending);
    return name.size() > n && strncasecmp(name.c_str() + name.size() - n, ending, n) == 0;
}

bool is_companion(const std::string& name) {
    for (const char* ending : kCompanionEndings)
        if (is_named(name, ending)) return true;
    return name[0] == '.';  // hidden files: a desktop's own
}

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path with links resolved, or empty when it does not exist.
std::string resolved(const std::string& path) {
    char buf[PATH_MAX];
    if (!realpath(path.empty() ? "." : path.c_str(), buf)) return "";
    return buf;
}

// True when the resolved path real is root or lies below it.
bool inside(const std::string& real, const std::string& root) {
    if (real.empty() || root.empty()) return false;
    const std::string prefix = root == "/" ? root : root + "/";
    return real == root || real.compare(0, prefix.size(), prefix) == 0;
}

// Why the library may not read path (empty when it may): it must be a regular file whose
// resolved path lies inside the resolved project directory root.
std::string file_refusal(const std::string& path, const std::string& root) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return std::string("cannot be found (") + std::strerror(errno) + ")";
    if (!S_ISREG(st.st_mode)) return "is not a regular file";
    std::string real = resolved(path);
    if (real == root || !inside(real, root)) return "lies outside the project";
    return "";
}

// What the file at path is when its first bytes say so though its name does not: "an HTML
// page" (a download that saved the server's page instead of the data); else empty.
std::string what_it_is(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "";
    char head[512];
    ssize_t n = pread(fd, head, sizeof head, 0);
    close(fd);
    if (n <= 0) return n == 0 ? "empty" : "";
    std::string text(head, size_t(n));
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // a byte-order mark
    at = text.find_first_not_of(" \t\r\n", at);
    if (at == std::string::npos || text[at] != '<') return "";
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (text.compare(at, 14, "<!doctype html") == 0 || text.find("<html", at) != std::string::npos) return "an HTML page";
    return "";
}

// Says that a folder or an archive is left out because a resource ran short, when it is.
void tell_if_short(const std::string& path, int err) {
    if (err == EMFILE || err == ENFILE || err == ENOMEM)
        std::fprintf(stderr, "world: %s: %s; passed over\n", path.c_str(), resource_refusal(err).c_str());
}

// The zip archive's raster members, as names the library opens; members whose names would
// leave the archive ("..") are left out, and an archive of more than kZipEntries entries is
// passed over unlisted (listing costs the library time that grows as their square).
void list_zip(const std::string& zip, std::vector<std::string>* out) {
    std::string base = "/vsizip/{" + zip + "}";
    int fd = open(zip.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        tell_if_short(zip, errno);
        return;
    }
    long long entries = zip_entries(fd);
    close(fd);
    if (entries < 0) {
        std::string is = what_it_is(zip);
        if (is == "empty") std::fprintf(stderr, "world: %s: is empty, not a zip archive; passed over\n", zip.c_str());
        else if (!is.empty()) std::fprintf(stderr, "world: %s: is %s, not a zip archive; passed over\n", zip.c_str(), is.c_str());
        else std::fprintf(stderr, "world: %s: is not a zip archive (damaged or incomplete?); passed over\n", zip.c_str());
        return;
    }
    if (entries > kZipEntries) {
        std::fprintf(stderr, "world: %s: holds %lld entries, more than the %ld listed here; passed over\n",
                     zip.c_str(), entries, kZipEntries);
        return;
    }
    char** names = VSIReadDirRecursive(base.c_str());
    std::vector<std::string> members;
    for (int k = 0; names && names[k]; ++k) {
        std::string m = names[k];
        if (m.find("..") != std::string::npos || m.empty() || m[0] == '/') continue;
        if (is_raster_name(m.c_str()) && !is_named(m, ".vrt") && !is_named(m, ".gz")) members.push_back(base + "/" + m);
    }
    CSLDestroy(names);
    if (members.empty())
        std::fprintf(stderr, "world: %s: holds no raster in a format read here (%s); passed over\n", zip.c_str(),
                     kFormatsRead);
    std::sort(members.begin(), members.end());
    out->insert(out->end(), members.begin(), members.end());
}

// The rasters of dir (a path ending in '/', or empty for the working directory), by name;
// below dem/ (depth > 0) its folders too, each folder once (`seen` holds their resolved paths).
// A folder that is, or lies through, a link out of the project root is not entered.
void list_rasters(const std::string& dir, const std::string& root, int depth, std::set<std::string>* seen,
                  std::vector<std::string>* out) {
    std::string real = resolved(dir);
    if (depth > 0 && !inside(real, root)) {
        std::fprintf(stderr, "world: %s: lies outside the project; not searched\n", dir.c_str());
        return;
    }
    if (!seen->insert(real).second) return;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) {
        tell_if_short(dir, errno);
        return;
    }
    std::vector<std::string> files, folders;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string path = dir + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if ((depth == 0 && strcasecmp(name.c_str(), "dem") == 0) || (depth > 0 && depth < kFolderDepth))
                folders.push_back(path + "/");
        } else if (is_raster_name(name.c_str()) || is_named(name, ".zip")) {
            files.push_back(path);  // FIFOs among them are passed over when opened
        } else if (depth > 0 && !is_companion(name)) {
            std::fprintf(stderr, "world: %s: not in a format read here (%s); passed over\n", path.c_str(),
                         kFormatsRead);
        }
    }
    closedir(d);
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const std::string& f : files) {
        struct stat st;
        if (is_named(f, ".zip")) {
            if (stat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode)) list_zip(f, out);
        } else if (is_named(f, ".gz")) {
            out->push_back(kGzip + f);
        } else {
            out->push_back(f);
        }
    }
    for (const std::string& f : folders) list_rasters(f, root, depth + 1, seen, out);
}

// The folders listed in this run, each once: their entries' names by their names in lower
// case, or the errno that kept a folder from being listed.
struct Listing {
    int err = 0;
    std::vector<std::pair<std::string, std::string>> names;  // (lower case, as it is), sorted
};
std::map<std::string, Listing> listings;

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const Listing& listing_of(const std::string& dir) {
    auto found = listings.find(dir);
    if (found != listings.end()) return found->second;
    Listing& l = listings[dir];
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) {
        l.err = errno;
        return l;
    }
    while (dirent* e = readdir(d)) l.names.emplace_back(lower(e->d_name), e->d_name);
    closedir(d);
    std::sort(l.names.begin(), l.names.end());
    return l;
}

// The side files of the raster at path: the other files of its folder whose names begin as
// its name does up to its last dot (looked up in the folder's listing). Why it may not be
// read when one of them is not a regular file of the project; else empty, with their names
// in *siblings.
std::string side_files(const std::string& path, const std::string& root, std::vector<std::string>* siblings) {
    std::string dir = directory_of(path), name = name_of(path);
    std::string stem = lower(name.substr(0, name.rfind('.') + 1));
    const Listing& l = listing_of(dir);
    if (l.err) return l.err == EMFILE || l.err == ENFILE ? resource_refusal(l.err)
                                                         : std::string("its folder cannot be read (") + std::strerror(l.err) + ")";
    std::string why;
    for (auto e = std::lower_bound(l.names.begin(), l.names.end(), std::make_pair(stem, std::string()));
         e != l.names.end() && e->first.compare(0, stem.size(), stem) == 0; ++e) {
        if (e->second == name) continue;
        std::string refusal = file_refusal(dir + e->second, root);
        if (refusal.empty()) siblings->push_back(e->second);
        else if (why.empty()) why = "its side file " + e->second + " " + refusal;
    }
    return why;
}

// The format a file's name stands for, by its ending (for an archive's member, the member's);
// null for none.
const Format* format_of(const std::string& name) {
    for (const Format& f : kFormats)
        if (is_named(name, f.ending)) return &f;
    return nullptr;
}

// True when path has ".." among its components.
bool climbs(const std::string& path) {
    for (size_t at = 0; at <= path.size();) {
        size_t slash = std::min(path.find('/', at), path.size());
        if (path.compare(at, slash - at, "..") == 0 && slash - at == 2) return true;
        at = slash + 1;
    }
    return false;
}

// Why the library cannot open the raster at path by the driver its name stands for: a file
// left out because a resource ran short (too many open files) says so; else what it is not.
std::string open_failure(const std::string& path, const char* what) {
    std::string file = path;
    const bool member = file.compare(0, 9, "/vsizip/{") == 0;
    if (member) file = file.substr(9, file.find('}') - 9);
    if (file.compare(0, sizeof kGzip - 1, kGzip) == 0) file = file.substr(sizeof kGzip - 1);
    int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int err = errno;
    if (fd >= 0) close(fd);
    if (fd < 0 && (err == EMFILE || err == ENFILE || err == ENOMEM)) return resource_refusal(err);
    if (!member) {
        std::string is = what_it_is(file);
        if (is == "empty") return std::string("is empty, not ") + what;
        if (!is.empty()) return "is " + is + ", not " + what;
    }
    const char* said = CPLGetLastErrorMsg();
    if (said && *said) return std::string("is not ") + what + " (" + said + ")";
    VSIStatBufL st;
    if (is_named(path, ".hgt") && VSIStatL(path.c_str(), &st) == 0)
        return std::string("is not ") + what + " (its " + std::to_string(static_cast<long long>(st.st_size)) +
               " bytes are not 1201 x 1201 or 3601 x 3601 samples: cut short?)";
    return std::string("is not ") + what;
}

std::string vrt_refusal(const std::string& path, const std::string& root, int depth);

// Why a dataset that a .vrt names may not be read (empty when it may), checked as a raster of
// the project is: a file of the project named as a format read here, opened by that format's
// driver alone, its blocks within the cap; a .vrt's own sources in turn, before it is opened.
std::string source_refusal(const std::string& name, const std::string& root, int depth) {
    if (checks_off) return "";
    std::string why = raster_refusal(name, root, nullptr);
    if (why.empty() && is_named(name, ".vrt")) why = vrt_refusal(name, root, depth + 1);
    if (!why.empty()) return why;
    GDALDatasetH ds = open_as_named(name, nullptr, &why);
    if (!ds) return why;
    why = block_refusal(ds);
    GDALClose(ds);
    return why;
}

std::string sources_refusal(const CPLXMLNode* node, const std::string& vrt_dir, const std::string& root, int depth) {
    for (; node; node = node->psNext) {
        if (node->eType != CXT_Element) continue;
        const char* sub = CPLGetXMLValue(node, "subClass", "");
        if (EQUAL(sub, "VRTRawRasterBand")) return "its band reads raw bytes (VRTRawRasterBand)";
        if (EQUAL(node->pszValue, "SourceFilename") || EQUAL(node->pszValue, "SourceDataset")) {
            std::string name = CPLGetXMLValue(node, nullptr, "");
            if (atoi(CPLGetXMLValue(node, "relativeToVRT", "0")) && name.compare(0, 1, "/") != 0)
                name = vrt_dir + name;
            std::string why = source_refusal(name, root, depth);
            if (!why.empty()) return "its source " + name + " " + why;
        }
        std::string why = sources_refusal(node->psChild, vrt_dir, root, depth);
        if (!why.empty()) return why;
    }
    return "";
}

// Why the .vrt at path may not be read (empty when it may): every source it names, at any
// depth, must be a file that may be read itself, never a /vsi path but an archive of the
// project, nor a raw band reading bytes from any file.
std::string vrt_refusal(const std::string& path, const std::string& root, int depth) {
    if (depth > kVrtDepth) return "nests .vrt files too deep";
    VSIStatBufL st;
    if (VSIStatL(path.c_str(), &st) == 0 && st.st_size > kVrtBytes) return "is a .vrt of more than 16 MiB";
    CPLXMLNode* tree = CPLParseXMLFile(path.c_str());
    if (!tree) return "";  // not XML: the library says it cannot be read
    std::string why = sources_refusal(tree, directory_of(path), root, depth);
    CPLDestroyXMLNode(tree);
    return why;
}

}  // namespace

long long zip_entries(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size < 22) return -1;
    // The end record is the last 22 bytes but a comment of up to 65535 bytes.
    const off_t tail = std::min<off_t>(st.st_size, 22 + 65535);
    std::vector<unsigned char> b(static_cast<size_t>(tail));
    if (pread(fd, b.data(), b.size(), st.st_size - tail) != ssize_t(b.size())) return -1;
    w16::LeReader in(b.data(), b.size());
    for (size_t at = b.size() - 22 + 1; at-- > 0;) {
        in.seek(at);
        if (in.u32() != 0x06054b50) continue;
        in.seek(at + 10);
        const long long entries = in.u16();
        if (entries != 0xFFFF) return entries;
        // A zip64 archive: its locator lies just before, pointing at the zip64 end record.
        if (at < 20) return entries;
        in.seek(at - 20);
        if (in.u32() != 0x07064b50) return entries;
        in.seek(at - 20 + 8);
        const uint64_t where = in.u32() | uint64_t(in.u32()) << 32;
        unsigned char rec[56];
        if (uint64_t(st.st_size) < sizeof rec || where > uint64_t(st.st_size) - sizeof rec ||
            pread(fd, rec, sizeof rec, off_t(where)) != ssize_t(sizeof rec))
            return -1;
        w16::LeReader z64(rec, sizeof rec);
        if (z64.u32() != 0x06064b50) return -1;
        z64.seek(32);
        const uint64_t n = z64.u32() | uint64_t(z64.u32()) << 32;
        return n > uint64_t(LLONG_MAX) ? LLONG_MAX : (long long)n;
    }
    return -1;
}

const char kFormatsRead[] =
    "SRTM .hgt, .hgt.zip and .hgt.gz, GeoTIFF .tif and .tif.gz, ASCII grid .asc, USGS DEM .dem, DTED .dt0 to .dt2, GDAL .vrt";

bool is_raster_name(const char* name) { return format_of(name) != nullptr; }

std::string project_root(const char* project_dir) { return resolved(project_dir); }

std::string resource_refusal(int err) { return std::string("cannot be opened now (") + std::strerror(err) + ")"; }

void turn_off_raster_checks_for_tests() { checks_off = true; }

std::string raster_refusal(const std::string& name, const std::string& root, std::vector<std::string>* siblings) {
    if (checks_off) {
        if (siblings) siblings->push_back(name_of(name));
        return "";
    }
    if (name.compare(0, 8, "/vsizip/") == 0) {
        // A member of an archive listed here: the archive is the file read. Its path is taken
        // up to the first closing brace, so neither part may hold a brace or climb with "..".
        size_t end = name.find('}');
        if (name.compare(0, 9, "/vsizip/{") != 0 || end == std::string::npos) return "is not a file of the project";
        std::string archive = name.substr(9, end - 9), member = name.substr(end + 1);
        if (archive.find_first_of("{}") != std::string::npos || member.find_first_of("{}") != std::string::npos ||
            climbs(archive) || climbs(member) || member.compare(0, 1, "/") != 0)
            return "names its archive with a brace or \"..\"";
        std::string why = file_refusal(archive, root);
        if (!why.empty()) return "its archive " + why;
        if (siblings) siblings->push_back(name_of(name));
        return "";
    }
    if (name.compare(0, sizeof kGzip - 1, kGzip) == 0) {
        std::string file = name.substr(sizeof kGzip - 1);
        if (file.compare(0, 4, "/vsi") == 0 || !is_named(file, ".gz") || climbs(file)) return "is not a file of the project";
        std::string why = file_refusal(file, root);
        if (why.empty() && siblings) siblings->push_back(name_of(name));
        return why;
    }
    if (name.compare(0, 4, "/vsi") == 0) return "is not a file of the project";
    std::string why = file_refusal(name, root);
    if (why.empty() && siblings) {
        siblings->push_back(name_of(name));
        why = side_files(name, root, siblings);
    }
    if (why.empty() && siblings && is_named(name, ".vrt")) why = vrt_refusal(name, root, 0);
    return why;
}

GDALDatasetH open_as_named(const std::string& name, char** siblings, std::string* why) {
    const Format* format = format_of(name);
    if (!format) {
        *why = std::string("is not named as a format read here (") + kFormatsRead + ")";
        return nullptr;
    }
    const char* drivers[] = {format->driver, nullptr};
    CPLErrorReset();
    GDALDatasetH ds = GDALOpenEx(name.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, nullptr, siblings);
    if (!ds) *why = open_failure(name, format->what);
    return ds;
}

std::string block_refusal(GDALDatasetH ds) {
    for (int b = 1; b <= GDALGetRasterCount(ds); ++b) {
        GDALRasterBandH band = GDALGetRasterBand(ds, b);
        int w = 0, h = 0;
        GDALGetBlockSize(band, &w, &h);
        if (double(w) * h * GDALGetDataTypeSizeBytes(GDALGetRasterDataType(band)) > kBlockBytes)
            return "stores its pixels in blocks of " + std::to_string(w) + " x " + std::to_string(h) +
                   ", more than 64 MiB each";
    }
    return "";
}

void forget_listings() { listings.clear(); }

std::vector<std::string> elevation_files(const char* project_dir) {
    forget_listings();
    std::vector<std::string> files;
    std::string dir = project_dir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    std::set<std::string> seen;
    list_rasters(dir, resolved(dir), 0, &seen, &files);
    return files;
}
