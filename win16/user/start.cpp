// SPDX-License-Identifier: MIT
// start.cpp: starting and ending the layer for a program: its resources, its script, the
// screen, the controls, the instance lock and the bus.
#include "user.h"

#include <cstdlib>

namespace w16 {
namespace {

const Program* prog_ = nullptr;
HINSTANCE instance_ = 0, previous_ = 0;

}  // namespace

const Program* current_program() { return prog_; }
HINSTANCE previous_instance() { return previous_; }

HINSTANCE start(const Program& prog, HINSTANCE* previous) {
    if (instance_) {
        if (previous) *previous = previous_;
        return instance_;
    }
    prog_ = &prog;
    if (prog.layout) set_temp_prefix(prog.layout->temp_prefix);
    set_program_resources(prog.resources);
    if (const char* script = std::getenv("W16_SCRIPT"); script && *script) script_load(script);
    screen_open();
    register_controls();
    bool later_copy = instance_lock(prog.name);
    if (later_copy) previous_ = handle_new(std::make_unique<Instance>(true));
    if (!bus_open()) std::fprintf(stderr, "win16: no bus; registered messages stay in this process\n");
    instance_ = handle_new(std::make_unique<Instance>(false));
    if (previous) *previous = previous_;
    return instance_;
}

void finish() {
    script_stop();
    bus_close();
    screen_close();
}

}  // namespace w16
