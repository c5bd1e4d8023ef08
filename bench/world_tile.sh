#!/bin/bash
# SPDX-License-Identifier: MIT
# world_tile.sh: the world editor as a whole process, from exec to exit, cutting one tile
# ROUNDS times (default 20) from data in the project's dem/ folder: a full SRTM 1-arc-second
# file (3601 x 3601 samples, 25 MB) at the default density and at 500 m, the same with a void
# of 1200 x 1200 pixels under the tile, the same zipped as downloaded, and four 3-arc-second
# tiles around a corner read as one mosaic, four 1-arc-second tiles around a corner, a
# voided 1-arc-second tile over a complete 3-arc-second one (its voids taken from that), and
# 2,601 one-kilometre GeoTIFF tiles in one coordinate system (LV95, 10 m pixels) under
# `ulimit -n 256`. Prints the median, smallest and largest wall time
# and the largest peak resident size, beside the same for a program that only starts GDAL
# (gdal_start) and for the editor writing generated terrain without any data. Then the
# reading of the 3601 x 3601 tile alone (world_read), in the editor's confined reader process
# and, for comparison, unconfined in one process (the peak as /usr/bin/time reports it for
# the process and the reader it waited for), then the two peaks apart, as each process
# measures its own (pages the two share count in both).
#   bench/world_tile.sh BUILD-DIR [ROUNDS]
set -euo pipefail
build=$(cd "$1" && pwd)
rounds=${2:-20}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/runtime" "$dir/tmp" "$dir/empty"
chmod 700 "$dir/runtime"
# A generated tile: ridges and valleys from a few waves, 0 to about 4000 m, big-endian.
#   gen PATH SIZE [VOID]: SIZE x SIZE samples; VOID x VOID of them void (-32768) around the
#   middle of the tile cut below.
cat > "$dir/gen.cpp" <<'CPP'
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>
int main(int argc, char** v) {
    const int n = std::atoi(v[2]), hole = argc > 3 ? std::atoi(v[3]) : 0;
    const int c0 = 1200 - hole / 2, r0 = 1800 - hole / 2;  // 46 30' N, 7 20' E
    std::vector<unsigned char> row(2 * n);
    FILE* f = std::fopen(v[1], "wb");
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            double h = 2000 + 1200 * std::sin(c * 0.004) * std::cos(r * 0.003) + 600 * std::sin((c + 2 * r) * 0.011);
            int s = c >= c0 && c < c0 + hole && r >= r0 && r < r0 + hole ? -32768 : int(h);
            row[2 * c] = (unsigned char)(s >> 8);
            row[2 * c + 1] = (unsigned char)(s & 0xFF);
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}
CPP
c++ -std=c++20 -O2 "$dir/gen.cpp" -o "$dir/gen"
# km DIR: 51 x 51 GeoTIFF tiles of 1 km, 100 x 100 pixels of 10 m in LV95, around Bern: the
# tile cut (origin 2817 N 446 E, at -25000 -25000) spans a little more than 50 x 50 km of them.
cat > "$dir/km.cpp" <<'CPP'
#include <gdal.h>
#include <ogr_srs_api.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
int main(int, char** v) {
    GDALAllRegister();
    GDALDriverH tiff = GDALGetDriverByName("GTiff");
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 2056);
    const char* options[] = {"COMPRESS=DEFLATE", nullptr};
    std::vector<float> px(100 * 100);
    for (int ty = 0; ty < 51; ++ty)
        for (int tx = 0; tx < 51; ++tx) {
            double e0 = 2574000 + 1000.0 * tx, n1 = 1225000 - 1000.0 * ty;
            char name[64];
            std::snprintf(name, sizeof name, "/swissalti3d_%d-%d.tif", int(e0 / 1000), int(n1 / 1000) - 1);
            GDALDatasetH ds = GDALCreate(tiff, (std::string(v[1]) + name).c_str(), 100, 100, 1, GDT_Float32,
                                         const_cast<char**>(options));
            double gt[6] = {e0, 10, 0, n1, 0, -10};
            GDALSetGeoTransform(ds, gt);
            GDALSetSpatialRef(ds, srs);
            for (int r = 0; r < 100; ++r)
                for (int c = 0; c < 100; ++c) {
                    double e = e0 + 10 * c, n = n1 - 10 * r;
                    px[r * 100 + c] = float(900 + 400 * std::sin(e * 0.0003) * std::cos(n * 0.0002) + 0.002 * (n - 1175000));
                }
            if (GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, 100, 100, px.data(), 100, 100, GDT_Float32, 0, 0) !=
                CE_None)
                return 1;
            GDALClose(ds);
        }
    return 0;
}
CPP
c++ -std=c++20 -O2 "$dir/km.cpp" -o "$dir/gen_km" $(pkg-config --cflags --libs gdal)
# One project directory (with its project.dat beside it, in a folder of its own) per case.
project() {
    mkdir -p "$dir/$1/proj/dem"
    printf '%s/%s/proj/\r\n' "$dir" "$1" > "$dir/$1/project.dat"
}
project one && "$dir/gen" "$dir/one/proj/dem/N46E007.hgt" 3601
project fine && cp "$dir/one/proj/dem/N46E007.hgt" "$dir/fine/proj/dem/" && echo "spacing = 500" > "$dir/fine/proj/world.ini"
project void && "$dir/gen" "$dir/void/proj/dem/N46E007.hgt" 3601 1200
project zip && python3 -c 'import zipfile,sys; zipfile.ZipFile(sys.argv[1],"w",zipfile.ZIP_DEFLATED).write(sys.argv[2],"N46E007.SRTMGL1.hgt")' \
    "$dir/zip/proj/dem/N46E007.SRTMGL1.hgt.zip" "$dir/one/proj/dem/N46E007.hgt"
project four
for t in N45E006 N45E007 N46E006 N46E007; do "$dir/gen" "$dir/four/proj/dem/$t.hgt" 1201; done
project four1
for t in N45E006 N45E007 N46E006 N46E007; do "$dir/gen" "$dir/four1/proj/dem/$t.hgt" 3601; done
project layer && "$dir/gen" "$dir/layer/proj/dem/N46E007.hgt" 3601 1200 && mkdir "$dir/layer/proj/dem/srtm3" &&
    "$dir/gen" "$dir/layer/proj/dem/srtm3/N46E007.hgt" 1201
project km && "$dir/gen_km" "$dir/km/proj/dem"

# One program ROUNDS times in directory $1 (with its project.dat); prints its figures as $2.
measure() {
    local cwd=$1 what=$2; shift 2
    local times=() peak=0
    for ((i = 0; i < rounds; i++)); do
        t0=$(date +%s%N)
        (cd "$cwd" && env -i PATH="$PATH" HOME="$dir" W16_VIDEO=headless W16_RUNTIME_DIR="$dir/runtime" \
            TMP="$dir/tmp" /usr/bin/time -f %M -o "$dir/mem" "$@" 2>/dev/null >"$dir/said")
        t1=$(date +%s%N)
        times+=($(( (t1 - t0) / 1000 )))
        kib=$(cat "$dir/mem")
        (( kib > peak )) && peak=$kib
    done
    sorted=($(printf '%s\n' "${times[@]}" | sort -n))
    printf '%-48s median %d.%d ms, min %d ms, max %d ms; peak resident %d.%d MiB\n' "$what:" \
        $(( sorted[rounds / 2] / 1000 )) $(( sorted[rounds / 2] % 1000 / 100 )) \
        $(( sorted[0] / 1000 )) $(( sorted[rounds - 1] / 1000 )) $(( peak / 1024 )) $(( peak % 1024 * 10 / 1024 ))
}

echo "$rounds runs each:"
measure "$dir/empty" "gdal_start (GDAL started, nothing read)" "$build/bench/gdal_start"
measure "$dir/empty" "world, no data (generated terrain)" "$build/kit/tools/world" 0 0 430 2770
# 46 10 N, 7 10 E: the tile lies inside N46E007.hgt, 1670 x 2420 of its samples; for the
# mosaic, 46 N 7 E, the tile lies across the corner of the four. One run first says whether
# the data is really read: a passed-over file would time generated terrain.
cases=("one|0 0 430 2770|world, a 3601 x 3601 .hgt, default 1000 m"
       "fine|0 0 430 2770|world, the same at 500 m (world.ini)"
       "void|0 0 430 2770|world, the same with a 1200 x 1200 void"
       "zip|0 0 430 2770|world, the same zipped (.SRTMGL1.hgt.zip)"
       "four|-25000 -25000 420 2760|world, mosaic of four 1201 x 1201 .hgt"
       "four1|-25000 -25000 420 2760|world, mosaic of four 3601 x 3601 .hgt"
       "layer|0 0 430 2770|world, the void over a 1201 x 1201 .hgt"
       "km|-25000 -25000 446 2817|world, 2,601 1 km GeoTIFFs, ulimit -n 256")
for c in "${cases[@]}"; do
    IFS='|' read -r name args what <<< "$c"
    not_read=""  # the voids of the layered case are all in the coarser tile
    [ "$name" = layer ] && not_read="| [1-9][0-9]* lay in voids"
    if (cd "$dir/$name" && env -i PATH="$PATH" HOME="$dir" W16_VIDEO=headless W16_RUNTIME_DIR="$dir/runtime" \
            TMP="$dir/tmp" "$build/kit/tools/world" $args 2>&1 >/dev/null) |
            grep -E "passed over|generated terrain|Too many| [1-9][0-9]* outside$not_read"; then
        echo "world_tile: the data of $name was not read whole; no figure for it" >&2
        exit 1
    fi
    if [ "$name" = km ]; then
        (ulimit -n 256 && measure "$dir/$name" "$what" "$build/kit/tools/world" $args)
    else
        measure "$dir/$name" "$what" "$build/kit/tools/world" $args
    fi
done

# The same tile read with and without the reader's sandbox.
measure "$dir/one" "world_read, the 3601 x 3601 .hgt, sandbox" \
    "$build/bench/world_read" sandbox "$dir/one/proj/" 0 0 430 2770 "$dir/tmp/~LANDEYE.TMP"
measure "$dir/one" "world_read, the same, no sandbox" \
    "$build/bench/world_read" direct "$dir/one/proj/" 0 0 430 2770 "$dir/tmp/~LANDEYE.TMP"
read -r own reader < <("$build/bench/world_read" sandbox "$dir/one/proj/" 0 0 430 2770 "$dir/tmp/~LANDEYE.TMP" 2>/dev/null)
printf '%-48s editor %d.%d MiB, its reader %d.%d MiB\n' "world_read with the sandbox, peaks apart:" \
    $(( own / 1024 )) $(( own % 1024 * 10 / 1024 )) $(( reader / 1024 )) $(( reader % 1024 * 10 / 1024 ))
