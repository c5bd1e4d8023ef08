// SPDX-License-Identifier: MIT
// fuzz_class_file: the reading of the window class descriptions a first copy shares
// (w16::find_shared_class) on an arbitrary file, asked for a class named by the input's
// first line. A description found has its name (case folded), a 16-bit style and fields
// without tabs or line ends.
#include "fuzz_support.h"
#include "user/user.h"

#include <cstdlib>
#include <strings.h>

namespace {

bool plain(const std::string& s) { return s.find_first_of("\t\n") == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string name = text.substr(0, text.find_first_of("\t\n"));
    w16::SharedClass d;
    if (!w16::find_shared_class(text, name.c_str(), &d)) return 0;
    if (size > w16::kMaxSharedClasses || d.style > 0xFFFF || strcasecmp(d.name.c_str(), name.c_str()) != 0)
        std::abort();
    for (const std::string* f : {&d.name, &d.proc, &d.background, &d.cursor, &d.icon, &d.menu_name})
        if (!plain(*f)) std::abort();
    return 0;
}
