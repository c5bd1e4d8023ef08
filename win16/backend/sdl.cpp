// SPDX-License-Identifier: MIT
// sdl.cpp: the real screen through SDL2, the only file that includes SDL. Each visible
// top-level window is a host window as large as its surface times the screen's scale (the
// host draws caption and frame); the surface is shown through a streaming texture of SDL's
// software renderer, each pixel a square of scale x scale host pixels. Positions and sizes
// of the layer are host ones divided by the scale. Waiting for input is one poll of the X
// connection and the bus descriptor together, never a spin.
//
// The renderer is the software one: the layer draws every pixel itself and only hands the
// host a picture, so a GPU driver would add nothing but its start-up and its teardown (which
// can take seconds on a first run, while the driver writes its caches, between the last
// window closing and the process ending).
//
// Keyboard: characters come from the host's text input (SDL_TEXTINPUT, UTF-8), so every
// layout, dead key, compose sequence and input method types what the user sees on the keys;
// the keys themselves come as key messages without a character of their own. Keys that are
// not text (Return, Escape, Tab, Backspace, arrows, the keypad's keys, function keys, Alt)
// are key messages only, and so are Ctrl and Alt shortcuts: a key pressed with Ctrl or Alt
// whose text is the key's own letter is the shortcut, and its text is dropped, while a key
// whose text differs (AltGr on many layouts is the right Alt) is typing. The clipboard is the
// desktop's.
//
// Built as a module of its own (win16_sdl.so) that sdl_module.cpp opens at the real screen's
// first use. It carries its own copies of the few functions of the layer it calls (the
// screen's scale, the keys' characters: none keeps state) and may call nothing else of it: its
// link refuses undefined names.
#include "backend.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <csignal>
#include <poll.h>
#include <pthread.h>

namespace w16 {
namespace {

struct Host {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int tw = 0, th = 0;  // texture size
    bool shown = false;
    bool modal_dialog = false;  // as the window's description last said
};

// At the end of the file: tells the window manager which buttons and actions a framed host
// window has, from its style; makes a host window a modal dialog for the window manager; has
// the window manager put its frame round a host window where it is asked to be; gives a host
// window the program's class; the density of the X screen from its size in millimetres (0
// when there is none), for displays whose monitors SDL cannot measure; the descriptor of the
// X connection a window is on (-1 on other hosts), watched from then on for its loss; whether
// it has been lost.
void mark_actions(SDL_Window* win, const HostWindow& w);
void mark_modal_dialog(SDL_Window* win);
void place_by_client(SDL_Window* win);
void set_class(SDL_Window* win, const std::string& name);
float x11_screen_dpi();
int x11_connection(SDL_Window* win);
bool x11_connection_lost();

// Host pixels to the layer's: floor division, so a point left of or above a window (the
// capture follows the mouse outside) stays outside.
int unscale(int v, int scale) { return v >= 0 ? v / scale : -((-v + scale - 1) / scale); }

// The keypad's keys: with Num Lock the digits and the decimal point (their characters come
// as text), without it the keys printed under them.
WPARAM keypad_vk(SDL_Keycode k, bool num_lock) {
    static const struct { SDL_Keycode key; WPARAM digit, plain; } keypad[] = {
        {SDLK_KP_0, VK_NUMPAD0, VK_INSERT}, {SDLK_KP_1, VK_NUMPAD0 + 1, VK_END},
        {SDLK_KP_2, VK_NUMPAD0 + 2, VK_DOWN}, {SDLK_KP_3, VK_NUMPAD0 + 3, VK_NEXT},
        {SDLK_KP_4, VK_NUMPAD0 + 4, VK_LEFT}, {SDLK_KP_5, VK_NUMPAD0 + 5, VK_CLEAR},
        {SDLK_KP_6, VK_NUMPAD0 + 6, VK_RIGHT}, {SDLK_KP_7, VK_NUMPAD0 + 7, VK_HOME},
        {SDLK_KP_8, VK_NUMPAD0 + 8, VK_UP}, {SDLK_KP_9, VK_NUMPAD0 + 9, VK_PRIOR},
        {SDLK_KP_PERIOD, VK_DECIMAL, VK_DELETE}, {SDLK_KP_DIVIDE, VK_DIVIDE, VK_DIVIDE},
        {SDLK_KP_MULTIPLY, VK_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_MINUS, VK_SUBTRACT, VK_SUBTRACT},
        {SDLK_KP_PLUS, VK_ADD, VK_ADD},
    };
    for (const auto& p : keypad)
        if (p.key == k) return num_lock ? p.digit : p.plain;
    return 0;
}

// The key of an SDL keycode. *base is the character of a key that types one: the control
// character of Return, Escape, Tab and Backspace, or the unshifted character of a key that
// types text (on the user's layout), 0 for the others.
WPARAM vk_of(SDL_Keycode k, bool num_lock, char* base) {
    *base = 0;
    if (WPARAM vk = keypad_vk(k, num_lock)) return vk;
    switch (k) {
    case SDLK_RETURN: case SDLK_KP_ENTER: *base = '\r'; return VK_RETURN;
    case SDLK_ESCAPE: *base = 27; return VK_ESCAPE;
    case SDLK_TAB: *base = '\t'; return VK_TAB;
    case SDLK_BACKSPACE: *base = 8; return VK_BACK;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    default: break;
    }
    if (k >= SDLK_F1 && k <= SDLK_F12) return WPARAM(VK_F1 + (k - SDLK_F1));
    if (k > 0 && k < 0x7F && std::isprint(int(k))) {
        *base = char(k);
        int mods;
        return key_for_char(char(k), &mods);
    }
    return 0;
}

class Sdl : public Backend {
public:
    explicit Sdl(HostEvents& events) : events_(events) {
        float dpi = 0;
        if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) != 0 || dpi <= 0) dpi = x11_screen_dpi();
        scale_ = screen_scale(std::getenv("W16_SCALE"), dpi);
        SDL_Rect r;
        if (SDL_GetDisplayBounds(0, &r) == 0) {
            w_ = std::max(r.w / scale_, 1);
            h_ = std::max(r.h / scale_, 1);
        }
        SDL_StartTextInput();
    }
    ~Sdl() override {
        // The program is ending because the display went away: the host's windows went with
        // it, and any call that waits for the X server's answer would wait for ever.
        if (x11_connection_lost()) return;
        for (auto& h : hosts_) destroy(h.second);
        for (SDL_Cursor* c : cursors_)
            if (c) SDL_FreeCursor(c);
        SDL_Quit();
    }
    const char* name() const override { return "sdl"; }
    int screen_width() const override { return w_; }
    int screen_height() const override { return h_; }
    RECT work_area() const override {
        // Asked each time: panels come and go. Whole pixels of the layer inside the host's area.
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0) return Backend::work_area();
        const int left = (r.x + scale_ - 1) / scale_, top = (r.y + scale_ - 1) / scale_;
        const int right = std::max(left + 1, (r.x + r.w) / scale_), bottom = std::max(top + 1, (r.y + r.h) / scale_);
        return RECT{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
    }

    void window_changed(HWND h, const HostWindow& w) override {
        auto it = hosts_.find(h);
        if (!w.visible) {
            if (it != hosts_.end() && it->second.shown) {
                SDL_HideWindow(it->second.window);
                it->second.shown = false;
            }
            return;
        }
        if (it == hosts_.end()) it = create(h, w);
        if (it == hosts_.end()) return;
        Host& host = it->second;
        host.modal_dialog = w.modal_dialog;
        SDL_SetWindowTitle(host.window, w.title.c_str());
        int cw = w.width * scale_, ch = w.height * scale_;
        int sw, sh;
        SDL_GetWindowSize(host.window, &sw, &sh);
        if (sw != cw || sh != ch) SDL_SetWindowSize(host.window, cw, ch);
        if (!host.shown) {
            // Withdrawing a window drops its state, so a window says again what it is.
            if (w.framed) mark_actions(host.window, w);
            if (host.modal_dialog) mark_modal_dialog(host.window);
            SDL_ShowWindow(host.window);
            host.shown = true;
            if (w.topmost) SDL_RaiseWindow(host.window);
        }
    }

    void window_gone(HWND h) override {
        auto it = hosts_.find(h);
        if (it == hosts_.end()) return;
        destroy(it->second);
        hosts_.erase(it);
    }

    void raise(HWND h) override {
        auto it = hosts_.find(h);
        if (it != hosts_.end() && it->second.shown) SDL_RaiseWindow(it->second.window);
    }

    void present(HWND h, const Surface& s) override {
        auto it = hosts_.find(h);
        if (it == hosts_.end()) return;
        Host& host = it->second;
        if (s.w <= 0 || s.h <= 0) return;
        if (!host.texture || host.tw != s.w || host.th != s.h) {
            if (host.texture) SDL_DestroyTexture(host.texture);
            // The surface's own layout, 0x00RRGGBB, which is also an X window's on a 24-bit
            // screen: the copy to the window is then a plain copy of rows, not a conversion
            // of each pixel.
            host.texture = SDL_CreateTexture(host.renderer, SDL_PIXELFORMAT_RGB888,
                                             SDL_TEXTUREACCESS_STREAMING, s.w, s.h);
            if (!host.texture) return;
            SDL_SetTextureBlendMode(host.texture, SDL_BLENDMODE_NONE);
            host.tw = s.w;
            host.th = s.h;
        }
        SDL_UpdateTexture(host.texture, nullptr, s.px.data(), s.w * 4);
        // Whole pixels only, from the top-left corner, whatever size the host gave the window;
        // what the copy leaves of a larger window is cleared (the copy replaces the rest).
        const SDL_Rect to{0, 0, s.w * scale_, s.h * scale_};
        int ow = 0, oh = 0;
        if (SDL_GetRendererOutputSize(host.renderer, &ow, &oh) != 0 || ow > to.w || oh > to.h)
            SDL_RenderClear(host.renderer);
        SDL_RenderCopy(host.renderer, host.texture, nullptr, &to);
        SDL_RenderPresent(host.renderer);
    }

    void set_program_class(const std::string& name) override { class_ = name; }

    void set_cursor(HostCursor c) override {
        if (c == HostCursor::Hidden) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        int i = c == HostCursor::Wait ? 1 : 0;
        if (!cursors_[i])
            cursors_[i] = SDL_CreateSystemCursor(i ? SDL_SYSTEM_CURSOR_WAIT : SDL_SYSTEM_CURSOR_ARROW);
        if (cursors_[i]) SDL_SetCursor(cursors_[i]);
        SDL_ShowCursor(SDL_ENABLE);
    }

    void pump(int wait_ms, int fd) override {
        // SIGTERM and SIGINT (which SDL turns into SDL_QUIT) are held from the last look at
        // SDL's events until the wait lets them in, so one that comes in between ends the
        // wait instead of staying unnoticed until the next input.
        sigset_t signals, unblocked;
        sigemptyset(&signals);
        sigaddset(&signals, SIGTERM);
        sigaddset(&signals, SIGINT);
        pthread_sigmask(SIG_BLOCK, &signals, &unblocked);
        SDL_Event e;
        bool any = false;
        while (SDL_PollEvent(&e)) {
            handle(e);
            any = true;
        }
        bool wait = !any && wait_ms != 0;
        if (wait) wait_for_input(wait_ms, fd, unblocked);
        pthread_sigmask(SIG_SETMASK, &unblocked, nullptr);
        if (wait)
            while (SDL_PollEvent(&e)) handle(e);
    }

private:
    std::map<HWND, Host>::iterator create(HWND h, const HostWindow& w) {
        // Not SDL_WINDOW_ALLOW_HIGHDPI: the scale is the layer's own, one host pixel is one
        // pixel of the window's drawable.
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (!w.framed) flags |= SDL_WINDOW_BORDERLESS;
        if (w.resizable) flags |= SDL_WINDOW_RESIZABLE;
        Host host;
        host.window = SDL_CreateWindow(w.title.c_str(), w.x * scale_, w.y * scale_, w.width * scale_,
                                       w.height * scale_, flags);
        if (!host.window) {
            std::fprintf(stderr, "win16: cannot open a window: %s\n", SDL_GetError());
            return hosts_.end();
        }
        host.renderer = SDL_CreateRenderer(host.window, -1, SDL_RENDERER_SOFTWARE);
        if (!host.renderer) {
            std::fprintf(stderr, "win16: cannot draw into a window: %s\n", SDL_GetError());
            SDL_DestroyWindow(host.window);
            return hosts_.end();
        }
        if (x_fd_ < 0) x_fd_ = x11_connection(host.window);
        place_by_client(host.window);
        if (!class_.empty()) set_class(host.window, class_);
        if (auto owner = hosts_.find(w.owner); w.owner && owner != hosts_.end())
            SDL_SetWindowModalFor(host.window, owner->second.window);
        return hosts_.emplace(h, host).first;
    }

    void destroy(Host& h) {
        if (h.texture) SDL_DestroyTexture(h.texture);
        if (h.renderer) SDL_DestroyRenderer(h.renderer);
        if (h.window) SDL_DestroyWindow(h.window);
        h = Host{};
    }

    HWND hwnd_of(Uint32 id) {
        SDL_Window* sw = SDL_GetWindowFromID(id);
        for (auto& h : hosts_)
            if (h.second.window == sw) return h.first;
        return 0;
    }

    // One request to the clipboard's owner (SDL_HasClipboardText would make a second).
    static bool desktop_text(std::string* text) {
        char* t = SDL_GetClipboardText();
        if (!t) return false;
        text->assign(t);
        SDL_free(t);
        return !text->empty();
    }
    static void set_desktop_text(const std::string& text) { SDL_SetClipboardText(text.c_str()); }
    static constexpr ClipboardHost kDesktopClipboard{desktop_text, set_desktop_text};
    const ClipboardHost* clipboard() const override { return &kDesktopClipboard; }

    // A key that types text: with Ctrl or Alt held it is a shortcut unless the host's text
    // for it, which SDL queues right behind the key, is another character than the key's
    // own (AltGr typing). A shortcut's key message carries the character the layer's menus
    // and controls read (Alt+F, Ctrl+C), and its text is dropped.
    void text_key(const SDL_KeyboardEvent& k, WPARAM vk, char base, int mods) {
        bool down = k.type == SDL_KEYDOWN;
        if (!(mods & (kCtrl | kAlt))) {
            events_.key(vk, 0, mods, down);
            return;
        }
        SDL_Event next;
        if (down && SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
            next.type == SDL_TEXTINPUT) {
            const char* t = next.text.text;
            bool own = t[0] && !t[1] && std::tolower((unsigned char)t[0]) == (unsigned char)base;
            if (!own) {
                events_.key(vk, 0, mods & ~(kCtrl | kAlt), down);
                return;
            }
            SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
        }
        bool ctrl_char = !(mods & kCtrl) || std::isalpha((unsigned char)base);  // Ctrl+1 types nothing
        events_.key(vk, down && ctrl_char ? key_char(base, mods) : 0, mods, down);
    }

    static int mods_of(Uint16 m) {
        return (m & KMOD_SHIFT ? kShift : 0) | (m & KMOD_CTRL ? kCtrl : 0) | (m & KMOD_ALT ? kAlt : 0);
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_MOUSEMOTION:
            if (HWND h = hwnd_of(e.motion.windowID))
                events_.mouse_move(h, unscale(e.motion.x, scale_), unscale(e.motion.y, scale_));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) break;
            if (HWND h = hwnd_of(e.button.windowID))
                events_.mouse_button(h, unscale(e.button.x, scale_), unscale(e.button.y, scale_),
                                  e.button.button == SDL_BUTTON_LEFT, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEWHEEL:
            if (HWND h = hwnd_of(e.wheel.windowID)) {
                const int flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
                events_.mouse_wheel(h, unscale(e.wheel.mouseX, scale_), unscale(e.wheel.mouseY, scale_), flip * e.wheel.y,
                                 flip * e.wheel.x, mods_);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            mods_ = mods_of(e.key.keysym.mod);
            char base;
            const SDL_Keycode sym = e.key.keysym.sym;
            WPARAM vk = vk_of(sym, e.key.keysym.mod & KMOD_NUM, &base);
            // A key of the text input's own (a dead key, a letter beyond ASCII) has no key
            // message of its own: VK_PROCESSKEY says so, and it still ends "Alt alone". The
            // other keys without one (Shift, Ctrl, the locks) stay unreported.
            if (!vk && (sym == SDLK_UNKNOWN || (sym >= 0x80 && !(sym & SDLK_SCANCODE_MASK)))) vk = VK_PROCESSKEY;
            if (!vk) break;
            int mods = mods_;
            bool down = e.type == SDL_KEYDOWN;
            // An Alt held as a window gains the focus (a window manager's switch, or Alt+letter
            // whose menu pop-up takes the focus) SDL reports as pressed anew with the focus;
            // that is no press of the user's, and taken as one its release would count as
            // "Alt alone". Its release is reported, as the end of a press the layer never saw.
            if (vk == VK_MENU && alt_held_at_focus_) {
                if (down) break;
                alt_held_at_focus_ = false;
            }
            if (base >= 0x20) text_key(e.key, vk, base, mods);
            else events_.key(vk, down ? key_char(base, mods) : 0, mods, down);
            break;
        }
        case SDL_TEXTINPUT:
            events_.text(e.text.text);
            break;
        case SDL_WINDOWEVENT:
            window_event(e.window);
            break;
        case SDL_QUIT:  // a signal (SIGTERM at logout, SIGINT) asked the program to end
            events_.quit();
            break;
        default:
            break;
        }
    }

    void window_event(const SDL_WindowEvent& we) {
        HWND h = hwnd_of(we.windowID);
        auto it = hosts_.find(h);
        if (it == hosts_.end()) return;
        switch (we.event) {
        case SDL_WINDOWEVENT_CLOSE:
            events_.close(h);
            break;
        case SDL_WINDOWEVENT_MOVED:
            events_.moved(h, unscale(we.data1, scale_), unscale(we.data2, scale_));
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            events_.resized(h, unscale(we.data1, scale_), unscale(we.data2, scale_));
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            events_.exposed(h);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            // A modal dialog stays on the screen: some window managers offer minimizing it
            // whatever it asks for, and take its owner along, leaving nothing to answer.
            if (it->second.modal_dialog) SDL_RestoreWindow(it->second.window);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            alt_held_at_focus_ = alt_pressed_anew();
            mods_ = mods_of(SDL_GetModState());  // keys may have changed while another window had the focus
            events_.focus(h);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // SDL reports the keys still held as released just before this.
            events_.unfocused(h);
            break;
        default:
            break;
        }
    }

    // Whether an Alt is among the modifiers SDL queues, as pressed anew, right behind a focus
    // event for the ones held as the focus came: they come first among the queued keys (a
    // busy host may already hold the user's later keys behind them, the Alt's release too,
    // so SDL's key state is no guide).
    static bool alt_pressed_anew() {
        SDL_Event queued[8];
        const int n = SDL_PeepEvents(queued, 8, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP);
        for (int i = 0; i < n && queued[i].type == SDL_KEYDOWN; ++i) {
            switch (queued[i].key.keysym.sym) {
            case SDLK_LALT: case SDLK_RALT: return true;
            case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LGUI: case SDLK_RGUI: continue;
            default: return false;
            }
        }
        return false;
    }

    // Waits up to wait_ms milliseconds (-1: without limit) for the host's input, for `fd` or
    // for a signal (held until the wait, `unblocked` is the mask to wait with).
    // On X11 that is one poll of the X connection (SDL has read and handled everything that
    // came on it) and `fd`. SDL_WaitEvent is not used there: it remembers the window it
    // waited on and later sends that window a wake-up message even when it has been
    // destroyed meanwhile, and the X error ends the program (a dialog or the last window
    // closing). Other hosts wait in SDL, in slices while `fd` is to be watched too.
    void wait_for_input(int wait_ms, int fd, const sigset_t& unblocked) {
        if (x_fd_ >= 0) {
            pollfd p[2] = {{x_fd_, POLLIN, 0}, {fd, POLLIN, 0}};
            const timespec limit{wait_ms / 1000, long(wait_ms % 1000) * 1000000};
            ::ppoll(p, 2, wait_ms < 0 ? nullptr : &limit, &unblocked);
            return;
        }
        pthread_sigmask(SIG_SETMASK, &unblocked, nullptr);
        constexpr int kSlice = 20;
        for (int waited = 0; wait_ms < 0 || waited < wait_ms; waited += kSlice) {
            int slice = wait_ms < 0 ? kSlice : std::min(kSlice, wait_ms - waited);
            if (SDL_WaitEventTimeout(nullptr, fd < 0 ? wait_ms : slice)) return;
            pollfd p{fd, POLLIN, 0};
            if (fd < 0 || ::poll(&p, 1, 0) > 0) return;
        }
    }

    int w_ = 640, h_ = 480;  // the screen in pixels of the layer
    HostEvents& events_;
    int scale_ = 1;
    std::map<HWND, Host> hosts_;
    bool alt_held_at_focus_ = false;  // Alt was down as a window gained the focus, and is still
    SDL_Cursor* cursors_[2] = {nullptr, nullptr};
    int x_fd_ = -1;  // the X connection, known once a host window exists
    std::string class_;  // the program's class for the desktop; empty: SDL's (the program's file name)
    // Shift, Ctrl and Alt as of the event being handled, from the key events in their order.
    // SDL_GetModState is the state after every event already queued, which a burst of input
    // outruns (Shift pressed, three wheel notches, Shift released, all in one pump).
    int mods_ = 0;
};

}  // namespace

// The module's entry point (see backend.h), the one name it exports.
extern "C" __attribute__((visibility("default"))) Backend* w16_sdl_screen(HostEvents& events) {
    // Closing a host window is the window's business; SDL_QUIT then means a signal only.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click that makes a window active also acts, as on the desktop's other programs (SDL
    // drops it by default when it comes with the focus).
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "win16: SDL cannot start: %s; running headless\n", SDL_GetError());
        return nullptr;
    }
    // On X the software renderer's frame goes to the server as an image (in shared memory
    // where the server offers it), not through an OpenGL texture SDL would otherwise make for
    // it: one copy fewer per present (five to eight times faster without a GPU, as under
    // Xvfb) and no GL driver loaded. Read when the first window's renderer is made; other
    // hosts (Wayland) have no such path and keep SDL's texture.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return new Sdl(events);
}

}  // namespace w16

// ---- X11 ---------------------------------------------------------------------------------
// Last in the file: Xlib's macros (None, Status, CursorShape, ...) would otherwise reach the
// names above.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace w16 {
namespace {

// The X display and window of a host window; false on other hosts (Wayland), whose windows
// are left as SDL makes them.
bool x11_window(SDL_Window* win, Display** d, ::Window* xw) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *d = info.info.x11.display;
    *xw = info.info.x11.window;
    return true;
}

// Tells an X window manager, through the Motif hints most managers honour for buttons and
// actions, what the window's style allows: moving and closing always, resizing with a sizing
// border, minimizing and maximizing with those boxes; the frame shows the matching buttons.
// (SDL asks for every decoration on a framed window.) A window that cannot be resized has
// equal minimum and maximum sizes in its normal hints already, from SDL. Called while the
// window is unmapped, when the manager reads these.
void mark_actions(SDL_Window* win, const HostWindow& w) {
    Display* d;
    ::Window xw;
    if (!x11_window(win, &d, &xw)) return;
    enum : long { kFunctionsGiven = 1, kDecorationsGiven = 2 };
    enum : long { kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32 };
    enum : long { kDecorBorder = 2, kDecorResizeHandle = 4, kDecorTitle = 8, kDecorMenu = 16, kDecorMinimize = 32,
                  kDecorMaximize = 64 };
    long functions = kFuncMove | kFuncClose, decorations = kDecorBorder | kDecorTitle | kDecorMenu;
    if (w.resizable) {
        functions |= kFuncResize;
        decorations |= kDecorResizeHandle;
    }
    if (w.minimize_box) {
        functions |= kFuncMinimize;
        decorations |= kDecorMinimize;
    }
    if (w.maximize_box) {
        functions |= kFuncMaximize;
        decorations |= kDecorMaximize;
    }
    long motif[5] = {kFunctionsGiven | kDecorationsGiven, functions, decorations, 0, 0};
    Atom motif_hints = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    XChangeProperty(d, xw, motif_hints, motif_hints, 32, PropModeReplace, reinterpret_cast<unsigned char*>(motif),
                    5);
    XFlush(d);
}

// Tells an X window manager that a host window is a modal dialog of the window it is
// transient for: the dialog type and the modal state. Called while the window is unmapped.
void mark_modal_dialog(SDL_Window* win) {
    Display* d;
    ::Window xw;
    if (!x11_window(win, &d, &xw)) return;
    Atom dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(d, xw, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dialog), 1);
    Atom modal = XInternAtom(d, "_NET_WM_STATE_MODAL", False);
    XChangeProperty(d, xw, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&modal), 1);
    XFlush(d);
}

// A host window's place is that of its surface (the layer lays its windows out so): the
// window manager is asked, through the static gravity of the normal hints, to put its frame
// round the window where it is rather than move the window by the frame's size (which would
// put every dialog and message box a caption's height below where the layer placed it).
// Called while the window is unmapped; SDL keeps the gravity when it changes the hints.
void place_by_client(SDL_Window* win) {
    Display* d;
    ::Window xw;
    if (!x11_window(win, &d, &xw)) return;
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    long given = 0;
    if (!XGetWMNormalHints(d, xw, hints, &given)) hints->flags = 0;
    hints->flags |= PWinGravity;
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(d, xw, hints);
    XFree(hints);
    XFlush(d);
}

// The window's class (WM_CLASS), both its instance and class names, for the desktop to match
// windows to the program's desktop entry. Called while the window is unmapped.
void set_class(SDL_Window* win, const std::string& name) {
    Display* d;
    ::Window xw;
    if (!x11_window(win, &d, &xw)) return;
    XClassHint hint;
    hint.res_name = const_cast<char*>(name.c_str());
    hint.res_class = const_cast<char*>(name.c_str());
    XSetClassHint(d, xw, &hint);
    XFlush(d);
}

float x11_screen_dpi() {
    if (std::strcmp(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "", "x11") != 0) return 0;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 0;
    int screen = DefaultScreen(d), mm = DisplayWidthMM(d, screen);
    float dpi = mm > 0 ? float(DisplayWidth(d, screen)) * 25.4f / float(mm) : 0;
    XCloseDisplay(d);
    return dpi;
}

bool connection_lost = false;

// Xlib calls this when the connection to the server breaks (the server ended, say) and ends
// the program when it returns; the program ends as it would (exit status 1), its host
// windows left alone.
int on_connection_lost(Display*) {
    connection_lost = true;
    std::fprintf(stderr, "win16: the connection to the X display is lost\n");
    std::exit(1);
}

int x11_connection(SDL_Window* win) {
    Display* d;
    ::Window xw;
    if (!x11_window(win, &d, &xw)) return -1;
    XSetIOErrorHandler(on_connection_lost);
    return ConnectionNumber(d);
}

bool x11_connection_lost() { return connection_lost; }

}  // namespace
}  // namespace w16
