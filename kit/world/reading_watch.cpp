// SPDX-License-Identifier: MIT
// reading_watch.cpp: the limit on reading the elevation data. A costly filter in a .vrt or a
// file that never answers would otherwise hold the editor, and the viewer's next terrain, for
// as long as it likes.
#include "win16.h"
#include "world.h"

#include <cstdio>
#include <unistd.h>

ReadingWatch::ReadingWatch(std::chrono::milliseconds limit) : limit_(limit), thread_([this] { watch(); }) {}

void ReadingWatch::done() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (timed_out_) for (;;) ended_.wait(lock);
    done_ = true;
    lock.unlock();
    ended_.notify_all();
    thread_.join();
}

void ReadingWatch::watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (ended_.wait_for(lock, limit_, [this] { return done_; })) return;
    timed_out_ = true;
    lock.unlock();
    char text[512];
    std::snprintf(text, sizeof text,
                  "Reading the elevation data took longer than %g seconds; the World Editor stopped. "
                  "The terrain is unchanged. A .vrt with costly filters, or a file that does not answer, "
                  "can cause this.",
                  limit_.count() / 1000.0);
    std::fprintf(stderr, "world: %s\n", text);
    MessageBox(0, text, "QOR World Editor", MB_ICONEXCLAMATION | MB_OK);
    _exit(1);
}
