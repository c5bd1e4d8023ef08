// SPDX-License-Identifier: MIT
// test_support.h: what many tests need: a fresh temporary directory, whole-file reads and
// writes, the layer started headless in-process (with a fixture, window classes, the queue
// drained and the messages a window procedure saw), and running a program as a child process.
#pragma once

#include "win16.h"
#include "win16_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qt {

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it when destroyed.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void remove() const;  // the directory and all in it, when this process made it

private:
    std::string path_;
    pid_t owner_;  // a forked child (a death test's) leaves its parent's directory alone
};

std::string read_file(const std::string& path);  // empty when missing
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
// Waits until `test` passes, trying every 20 ms for up to a minute (a machine busy with a
// whole parallel test run can be slow, never that slow); false when it never does.
bool wait_until(const std::function<bool()>& test);
// Waits until the file (a trace, say) holds `text`, as wait_until; a process that ends
// meanwhile (`pid`, when given) ends the wait at once.
bool wait_for_text(const std::string& path, const std::string& text, int pid = 0);

// Broadcasts the registered message `name` (wParam and lParam 0) to every program on the bus
// in runtime_dir, as another program's PostMessage(HWND_BROADCAST) would. False when no
// program there took it.
bool broadcast(const std::string& runtime_dir, const std::string& name);

// Changes the working directory for the life of the object and changes it back after.
class ChangeDir {
public:
    explicit ChangeDir(const std::string& dir);
    ~ChangeDir();

private:
    std::string old_;
};

// This process's own runtime directory: the first call makes it and names it in
// W16_RUNTIME_DIR (before the layer first reads that).
const std::string& own_runtime();

// This process's own trace file: the first call names it in W16_TRACE, in a fresh temporary
// directory. The layer opens its trace on the first line it writes, so a test that reads the
// trace calls this before that (from a global's initializer, or before starting the layer).
const std::string& own_trace();

// Starts the layer in this process with the headless backend, a private runtime directory
// and no script, once per process; later calls return the same instance.
HINSTANCE start_headless(const w16::Program& prog);
// The same for a program of that name without resources of its own.
HINSTANCE start_headless(const char* name);

// Handles every message waiting, paints included, without waiting for more.
void drain();

// A test on the layer started headless in this process: SetUp calls start, inst is the
// program's instance.
class HeadlessTest : public ::testing::Test {
protected:
    void start(const w16::Program& prog) { inst = start_headless(prog); }
    void start(const char* name) { inst = start_headless(name); }
    static void drain() { qt::drain(); }
    HINSTANCE inst = 0;
};

// Registers a window class of the instance, or finds it registered by an earlier call of
// this process (so that every test's SetUp may ask); false when registering failed.
bool register_class(HINSTANCE inst, const char* name, WindowProc proc, HBRUSH background = 0,
                    const char* menu = nullptr);

// A message as a window procedure received it; a test's procedure appends to its own list.
struct Event {
    HWND w;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};
using Events = std::vector<Event>;
Events of(const Events& events, UINT msg);              // those of one message
std::vector<UINT> messages_to(const Events& events, HWND w);  // the messages one window got

// Runs a program to its end with extra environment entries ("NAME=value"; a bare "NAME"
// removes that variable) in a working directory; returns its exit status (or 128 + signal).
// Its standard output and error are collected into *output when that is given.
int run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                const std::string& cwd, std::string* output = nullptr);
// The same without waiting: start_program returns the child's pid, wait_program its status.
int start_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& cwd);
int wait_program(int pid);

// A PNG shot read back as 0xRRGGBB pixels.
struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    uint32_t at(int x, int y) const {
        const uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};
bool read_png(const std::string& path, Image* out);

// Path of a built program (build/bin/NAME).
std::string program_path(const std::string& name);

}  // namespace qt
