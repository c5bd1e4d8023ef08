// SPDX-License-Identifier: MIT
// clipboard.cpp: the clipboard of the layer, text only. Without a host hook the text lives
// in this process; with one (a backend that reaches the host's clipboard) it is put on the
// host and read back from it, the process's copy answering when the host has no text.
#include "user.h"

namespace w16 {
namespace {

std::string own_text;
const ClipboardHost* host_hook = nullptr;

}  // namespace

void set_clipboard_host(const ClipboardHost* host) { host_hook = host; }

void clipboard_put(const std::string& text) {
    own_text = text;
    if (host_hook && host_hook->set) host_hook->set(text);
}

std::string clipboard_get() {
    std::string text;
    if (host_hook && host_hook->get && host_hook->get(&text)) return text;
    return own_text;
}

}  // namespace w16
