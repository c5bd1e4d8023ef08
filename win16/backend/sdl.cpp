// sdl.cpp: the real screen through SDL2, the only file that includes SDL. Each visible
// top-level window is a host window as large as its surface (the host draws caption and
// frame); the surface is shown through a streaming texture, scaled by whole numbers on
// high-density screens. The bus descriptor is watched by a thread that pushes an SDL event
// when it becomes readable, so waiting is one SDL_WaitEvent and never a spin.
#include "backend.h"
#include "user/user.h"

#include <SDL.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace w16 {
namespace {

struct Host {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int tw = 0, th = 0;  // texture size
};

// The US layout's keys by SDL keycode; printable keys map through their character.
WPARAM vk_of(SDL_Keycode k, char* base) {
    *base = 0;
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
    Sdl() {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(0, &r) == 0) {
            w_ = r.w;
            h_ = r.h;
        }
        wake_event_ = SDL_RegisterEvents(1);
    }
    ~Sdl() override {
        stop_watch();
        for (auto& h : hosts_) destroy(h.second);
        for (SDL_Cursor* c : cursors_)
            if (c) SDL_FreeCursor(c);
        SDL_Quit();
    }
    const char* name() const override { return "sdl"; }
    int screen_width() const override { return w_; }
    int screen_height() const override { return h_; }

    void window_changed(HWND h) override {
        Window* w = window(h);
        if (!w) return;
        auto it = hosts_.find(h);
        if (!(w->style & WS_VISIBLE)) {
            if (it != hosts_.end()) SDL_HideWindow(it->second.window);
            return;
        }
        if (it == hosts_.end()) it = create(w);
        if (it == hosts_.end()) return;
        Host& host = it->second;
        SDL_SetWindowTitle(host.window, w->title.c_str());
        int cw = w->surface ? w->surface->w : 1, ch = w->surface ? w->surface->h : 1;
        int sw, sh;
        SDL_GetWindowSize(host.window, &sw, &sh);
        if (sw != cw || sh != ch) SDL_SetWindowSize(host.window, std::max(cw, 1), std::max(ch, 1));
        SDL_ShowWindow(host.window);
        if (!top_windows().empty() && top_windows().back() == h && raised_ != h) {
            raised_ = h;
            SDL_RaiseWindow(host.window);
        }
        w->dirty = true;
    }

    void window_gone(HWND h) override {
        auto it = hosts_.find(h);
        if (it == hosts_.end()) return;
        destroy(it->second);
        hosts_.erase(it);
        if (raised_ == h) raised_ = 0;
    }

    void present(HWND h) override {
        Window* w = window(h);
        auto it = hosts_.find(h);
        if (!w || !w->surface || it == hosts_.end()) return;
        Host& host = it->second;
        const Surface& s = *w->surface;
        if (s.w <= 0 || s.h <= 0) return;
        if (!host.texture || host.tw != s.w || host.th != s.h) {
            if (host.texture) SDL_DestroyTexture(host.texture);
            host.texture = SDL_CreateTexture(host.renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, s.w, s.h);
            if (!host.texture) return;
            SDL_SetTextureBlendMode(host.texture, SDL_BLENDMODE_NONE);
            SDL_RenderSetLogicalSize(host.renderer, s.w, s.h);
            host.tw = s.w;
            host.th = s.h;
        }
        SDL_UpdateTexture(host.texture, nullptr, s.px.data(), s.w * 4);
        SDL_RenderClear(host.renderer);
        SDL_RenderCopy(host.renderer, host.texture, nullptr, nullptr);
        SDL_RenderPresent(host.renderer);
    }

    void set_cursor(HCURSOR c) override {
        if (!c) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        int i = cursor_shape(c) == CursorShape::Wait ? 1 : 0;
        if (!cursors_[i])
            cursors_[i] = SDL_CreateSystemCursor(i ? SDL_SYSTEM_CURSOR_WAIT : SDL_SYSTEM_CURSOR_ARROW);
        if (cursors_[i]) SDL_SetCursor(cursors_[i]);
        SDL_ShowCursor(SDL_ENABLE);
    }

    void pump(int wait_ms, int fd) override {
        watch(fd);
        SDL_Event e;
        bool any = false;
        while (SDL_PollEvent(&e)) {
            handle(e);
            any = true;
        }
        if (any || wait_ms == 0) return;
        int got = wait_ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, wait_ms);
        if (got) handle(e);
        while (SDL_PollEvent(&e)) handle(e);
    }

private:
    std::map<HWND, Host>::iterator create(Window* w) {
        Insets d = host_decor(w);
        Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
        if (d.top == 0) flags |= SDL_WINDOW_BORDERLESS;
        if (w->style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
        int cw = std::max(w->surface ? w->surface->w : 1, 1), ch = std::max(w->surface ? w->surface->h : 1, 1);
        Host host;
        host.window = SDL_CreateWindow(w->title.c_str(), w->rect.left + d.left, w->rect.top + d.top, cw, ch, flags);
        if (!host.window) {
            std::fprintf(stderr, "win16: cannot open a window: %s\n", SDL_GetError());
            return hosts_.end();
        }
        host.renderer = SDL_CreateRenderer(host.window, -1, 0);
        if (!host.renderer) host.renderer = SDL_CreateRenderer(host.window, -1, SDL_RENDERER_SOFTWARE);
        if (!host.renderer) {
            std::fprintf(stderr, "win16: cannot draw into a window: %s\n", SDL_GetError());
            SDL_DestroyWindow(host.window);
            return hosts_.end();
        }
        SDL_RenderSetIntegerScale(host.renderer, SDL_TRUE);
        if (Window* o = window(w->owner)) {
            auto owner = hosts_.find(top_level(o)->self);
            if (owner != hosts_.end()) SDL_SetWindowModalFor(host.window, owner->second.window);
        }
        return hosts_.emplace(w->self, host).first;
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

    // A point of a host window in screen coordinates of the layer.
    POINT to_screen(HWND h, int x, int y) {
        Window* w = window(h);
        Insets d = host_decor(w);
        return POINT{int16_t(w->rect.left + d.left + x), int16_t(w->rect.top + d.top + y)};
    }

    static int mods_now() {
        SDL_Keymod m = SDL_GetModState();
        return (m & KMOD_SHIFT ? kShift : 0) | (m & KMOD_CTRL ? kCtrl : 0) | (m & KMOD_ALT ? kAlt : 0);
    }

    void handle(const SDL_Event& e) {
        if (e.type == wake_event_) return;  // the bus has datagrams: the idle step reads them
        switch (e.type) {
        case SDL_MOUSEMOTION:
            if (HWND h = hwnd_of(e.motion.windowID)) {
                POINT p = to_screen(h, e.motion.x, e.motion.y);
                input_mouse_move(p.x, p.y);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) break;
            if (HWND h = hwnd_of(e.button.windowID)) {
                POINT p = to_screen(h, e.button.x, e.button.y);
                input_mouse_button(p.x, p.y, e.button.button == SDL_BUTTON_LEFT, e.type == SDL_MOUSEBUTTONDOWN);
            }
            break;
        case SDL_MOUSEWHEEL:
            if (HWND h = hwnd_of(e.wheel.windowID)) {
                const int flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
                POINT p = to_screen(h, e.wheel.mouseX, e.wheel.mouseY);
                input_mouse_wheel(p.x, p.y, flip * e.wheel.y, flip * e.wheel.x, mods_now());
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            char base;
            WPARAM vk = vk_of(e.key.keysym.sym, &base);
            if (!vk) break;
            int mods = mods_now();
            bool down = e.type == SDL_KEYDOWN;
            input_key(vk, down ? key_char(base, mods) : 0, mods, down);
            break;
        }
        case SDL_WINDOWEVENT:
            window_event(e.window);
            break;
        case SDL_QUIT: {  // a signal asked the program to end: close it as a person would
            std::vector<HWND> tops = top_windows();
            for (HWND t : tops)
                if (Window* w = window(t); w && (w->style & WS_VISIBLE) && enabled_path(w))
                    PostMessage(t, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        }
        default:
            break;
        }
    }

    void window_event(const SDL_WindowEvent& we) {
        HWND h = hwnd_of(we.windowID);
        Window* w = window(h);
        if (!w) return;
        Insets d = host_decor(w);
        switch (we.event) {
        case SDL_WINDOWEVENT_CLOSE:
            if (enabled_path(w)) PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case SDL_WINDOWEVENT_MOVED: {
            int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
            w->rect.left = int16_t(we.data1 - d.left);
            w->rect.top = int16_t(we.data2 - d.top);
            w->rect.right = int16_t(w->rect.left + width);
            w->rect.bottom = int16_t(w->rect.top + height);
            break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (!w->surface || we.data1 != w->surface->w || we.data2 != w->surface->h)
                MoveWindow(h, w->rect.left, w->rect.top, int16_t(we.data1 + d.left + d.right),
                           int16_t(we.data2 + d.top + d.bottom), TRUE);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            present(h);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (enabled_path(w) && active_window() != h) {
                raised_ = h;
                activate(h);
            }
            break;
        default:
            break;
        }
    }

    // The watcher waits for the descriptor, pushes one event, and waits to be armed again
    // (after the idle step has read the datagrams), so it never floods the event queue.
    void watch(int fd) {
        if (fd < 0) return;
        std::unique_lock<std::mutex> lock(mutex_);
        if (!watcher_.joinable()) {
            if (pipe(stop_pipe_) != 0) return;
            watch_fd_ = fd;
            watcher_ = std::thread([this] { watch_loop(); });
        }
        if (!armed_) {
            armed_ = true;
            armed_cv_.notify_one();
        }
    }

    void watch_loop() {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                armed_cv_.wait(lock, [this] { return armed_ || stopping_; });
                if (stopping_) return;
            }
            pollfd p[2] = {{watch_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) continue;
            if (p[1].revents) return;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                armed_ = false;
            }
            SDL_Event e{};
            e.type = wake_event_;
            SDL_PushEvent(&e);
        }
    }

    void stop_watch() {
        if (!watcher_.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            armed_cv_.notify_one();
        }
        char c = 0;
        ssize_t n = write(stop_pipe_[1], &c, 1);
        (void)n;
        watcher_.join();
        close(stop_pipe_[0]);
        close(stop_pipe_[1]);
    }

    int w_ = 640, h_ = 480;
    Uint32 wake_event_ = 0;
    std::map<HWND, Host> hosts_;
    HWND raised_ = 0;
    SDL_Cursor* cursors_[2] = {nullptr, nullptr};

    std::thread watcher_;
    std::mutex mutex_;
    std::condition_variable armed_cv_;
    bool armed_ = false, stopping_ = false;
    int watch_fd_ = -1;
    int stop_pipe_[2] = {-1, -1};
};

}  // namespace

std::unique_ptr<Backend> sdl_backend() {
    // Closing a host window is the window's business; SDL_QUIT then means a signal only.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "win16: SDL cannot start: %s\n", SDL_GetError());
        return nullptr;
    }
    return std::make_unique<Sdl>();
}

}  // namespace w16
