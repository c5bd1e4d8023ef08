// test_layer.cpp: the layer started headless inside a test process.
#include "test_support.h"

#include <cstdlib>

namespace qt {

HINSTANCE start_headless(const w16::Program& prog) {
    static HINSTANCE instance = [&prog] {
        static TempDir runtime;
        setenv("W16_VIDEO", "headless", 1);
        setenv("W16_RUNTIME_DIR", runtime.path().c_str(), 1);
        unsetenv("W16_SCRIPT");
        HINSTANCE previous = 0;
        return w16::start(prog, &previous);
    }();
    return instance;
}

}  // namespace qt
