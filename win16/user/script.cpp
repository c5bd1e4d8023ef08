// SPDX-License-Identifier: MIT
// script.cpp: W16_SCRIPT, a program driven as a person would drive it, one step a line:
//   # comment
//   click "TITLE" X Y        press / release / move: the same with one action
//   menu "TITLE" "ITEM" ["SUBITEM"]  open that menu bar item and pick from its pop-up, by
//                            clicks on the items; texts as shown, without the & of a mnemonic
//   wheel "TITLE" X Y N [Shift]  N notches of the mouse wheel at that point, away from the
//                            person when positive; with Shift held when said
//   key NAME                 SDL key names, with Shift+, Ctrl+, Alt+ in front
//   type "TEXT"              characters, as typed
//   post NAME [WPARAM LPARAM]  a registered message as another program would broadcast it
//   sleep MS                 let MS milliseconds pass, messages handled meanwhile
//   wait NAME [MS]           until the registered message NAME (registered when the script
//                            is read) has come in, from the bus or a post step, once more
//                            than at the previous wait for it; the program stops (status 2)
//                            when it has not within MS (60000)
//   shot FILE.png            the whole screen
//   shot "TITLE" FILE.png    one top-level window, frame included
// A step runs when the queue is empty and no paint is pending. TITLE is a prefix of a
// visible top-level window's title; X Y are client coordinates of that window (the pointer
// lands on whatever child lies there). The whole file is read and checked before the
// program starts: a malformed step stops it (status 2) with a message naming its line. When
// the steps are done every top-level window is sent WM_CLOSE; a program still running 5 s
// later is stopped with status 124.
#include "user.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

namespace w16 {
namespace {

using Clock = std::chrono::steady_clock;

enum class Op { Click, Press, Release, Move, Wheel, Menu, Key, Type, Post, Sleep, Wait, Shot, ShotWindow };

struct Step {
    int line = 0;
    Op op = Op::Sleep;
    std::string title, text, file, subitem;
    int16_t x = 0, y = 0;
    WPARAM vk = 0;
    char ch = 0;
    int mods = 0;
    WPARAM wp = 0;
    LPARAM lp = 0;
    int ms = 0;
    int notches = 0;
};

struct Token {
    std::string text;
    bool quoted;
};

std::string script_path;
std::vector<Step> steps;
size_t next_step = 0;
bool loaded = false, closing = false;
Clock::time_point wake, title_wait_since, message_wait_since;
bool waiting_for_title = false, waiting_for_message = false;
std::atomic<bool> stopped{false};
// How often each registered message has come in, and how many of those wait steps took.
std::map<std::string, int> received, awaited;

constexpr size_t kMaxScript = 1 << 20, kMaxLine = 4096;
constexpr int kTitleWaitMs = 5000, kMessageWaitMs = 60000, kCloseGraceS = 5;

[[noreturn]] void fail(int line, const std::string& why) {
    std::fprintf(stderr, "%s:%d: %s\n", script_path.c_str(), line, why.c_str());
    std::exit(2);
}

// A malformed step met while the script is read: its line and what is wrong with it.
struct Malformed {
    int line;
    std::string why;
};

[[noreturn]] void malformed(int line, const std::string& why) { throw Malformed{line, why}; }

// Splits a line into words and "quoted texts" (\" and \\ inside quotes stand for " and \).
std::vector<Token> tokenize(const std::string& s, int line) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ' || s[i] == '\t') {
            ++i;
            continue;
        }
        Token t{"", s[i] == '"'};
        if (t.quoted) {
            ++i;
            for (;;) {
                if (i >= s.size()) malformed(line, "unterminated quoted text");
                char c = s[i++];
                if (c == '"') break;
                if (c == '\\' && i < s.size() && (s[i] == '"' || s[i] == '\\')) c = s[i++];
                t.text += c;
            }
        } else {
            while (i < s.size() && s[i] != ' ' && s[i] != '\t') t.text += s[i++];
        }
        out.push_back(std::move(t));
    }
    return out;
}

long number(const Token& t, long min, long max, int line, const char* what) {
    const char* s = t.text.c_str();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 0);
    if (t.quoted || !*s || *end || errno || v < min || v > max)
        malformed(line, std::string("bad ") + what + " \"" + t.text + "\"");
    return v;
}

struct KeyName { const char* name; WPARAM vk; char ch; };
constexpr KeyName kKeys[] = {
    {"Return", VK_RETURN, '\r'}, {"Escape", VK_ESCAPE, 27}, {"Tab", VK_TAB, '\t'},
    {"Backspace", VK_BACK, 8}, {"Space", VK_SPACE, ' '}, {"Delete", VK_DELETE, 0},
    {"Insert", VK_INSERT, 0}, {"Home", VK_HOME, 0}, {"End", VK_END, 0},
    {"PageUp", VK_PRIOR, 0}, {"PageDown", VK_NEXT, 0}, {"Left", VK_LEFT, 0},
    {"Right", VK_RIGHT, 0}, {"Up", VK_UP, 0}, {"Down", VK_DOWN, 0}, {"Alt", VK_MENU, 0},
};

bool strip_prefix(std::string& s, const char* p) {
    size_t n = std::strlen(p);
    if (s.size() <= n || strncasecmp(s.c_str(), p, n) != 0) return false;
    s.erase(0, n);
    return true;
}

void parse_key(Step& st, std::string name, int line) {
    for (;;) {
        if (strip_prefix(name, "Shift+")) st.mods |= kShift;
        else if (strip_prefix(name, "Ctrl+")) st.mods |= kCtrl;
        else if (strip_prefix(name, "Alt+")) st.mods |= kAlt;
        else break;
    }
    char base = 0;
    bool found = false;
    for (const KeyName& k : kKeys)
        if (strcasecmp(name.c_str(), k.name) == 0) {
            st.vk = k.vk;
            base = k.ch;
            found = true;
        }
    if (!found && name.size() == 1 && std::isalnum((unsigned char)name[0])) {
        st.vk = WPARAM(std::toupper((unsigned char)name[0]));
        base = char(std::tolower((unsigned char)name[0]));
        found = true;
    }
    if (!found && name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        Token t{name.substr(1), false};
        long n = std::strtol(t.text.c_str(), nullptr, 10);
        if (n >= 1 && n <= 12 && std::to_string(n) == t.text) {
            st.vk = WPARAM(VK_F1 + n - 1);
            found = true;
        }
    }
    if (!found) malformed(line, "unknown key \"" + name + "\"");
    if (st.vk == VK_MENU) st.mods |= kAlt;  // Alt alone is a system key
    st.ch = (st.mods & kCtrl) && !std::isalpha((unsigned char)base) ? 0 : key_char(base, st.mods);
}

Step parse(const std::vector<Token>& t, int line) {
    Step st;
    st.line = line;
    const std::string& op = t[0].text;
    size_t n = t.size();
    auto want = [&](bool ok) {
        if (!ok) malformed(line, "malformed \"" + op + "\" step");
    };
    if (op == "click" || op == "press" || op == "release" || op == "move") {
        want(n == 4);
        st.op = op == "click" ? Op::Click : op == "press" ? Op::Press : op == "release" ? Op::Release : Op::Move;
        st.title = t[1].text;
        st.x = int16_t(number(t[2], -32768, 32767, line, "X"));
        st.y = int16_t(number(t[3], -32768, 32767, line, "Y"));
    } else if (op == "wheel") {
        want((n == 5 || n == 6) && (n == 5 || (!t[5].quoted && strcasecmp(t[5].text.c_str(), "Shift") == 0)));
        st.op = Op::Wheel;
        st.title = t[1].text;
        st.x = int16_t(number(t[2], -32768, 32767, line, "X"));
        st.y = int16_t(number(t[3], -32768, 32767, line, "Y"));
        st.notches = int(number(t[4], -100, 100, line, "notches"));
        if (n == 6) st.mods = kShift;
    } else if (op == "key") {
        want(n == 2 && !t[1].quoted);
        st.op = Op::Key;
        parse_key(st, t[1].text, line);
    } else if (op == "type") {
        want(n == 2);
        st.op = Op::Type;
        st.text = t[1].text;
        for (char c : st.text)
            if ((unsigned char)c < 0x20) malformed(line, "control character in typed text");
    } else if (op == "post") {
        want(n == 2 || n == 4);
        st.op = Op::Post;
        st.text = t[1].text;
        want(!st.text.empty());
        if (n == 4) {
            st.wp = WPARAM(number(t[2], 0, 0xFFFF, line, "WPARAM"));
            st.lp = LPARAM(DWORD(number(t[3], -2147483648L, 4294967295L, line, "LPARAM")));
        }
    } else if (op == "sleep") {
        want(n == 2);
        st.op = Op::Sleep;
        st.ms = int(number(t[1], 0, 3600000, line, "MS"));
    } else if (op == "wait") {
        want((n == 2 || n == 3) && !t[1].quoted && !t[1].text.empty());
        st.op = Op::Wait;
        st.text = t[1].text;
        st.ms = n == 3 ? int(number(t[2], 0, 3600000, line, "MS")) : kMessageWaitMs;
    } else if (op == "shot") {
        want(n == 2 || n == 3);
        st.op = n == 2 ? Op::Shot : Op::ShotWindow;
        if (n == 3) st.title = t[1].text;
        st.file = t[n - 1].text;
        want(!st.file.empty());
    } else if (op == "menu") {
        want((n == 3 || n == 4) && t[1].quoted && t[2].quoted && (n == 3 || t[3].quoted));
        st.op = Op::Menu;
        st.title = t[1].text;
        st.text = t[2].text;
        if (n == 4) st.subitem = t[3].text;
    } else {
        malformed(line, "unknown step \"" + op + "\"");
    }
    return st;
}

// A character of a US keyboard as its key; any other as the host's text input gives it.
void type_char(const std::string& c) {
    int mods = 0;
    WPARAM vk = c.size() == 1 ? key_for_char(c[0], &mods) : 0;
    if (!vk) {
        input_text(c);
        return;
    }
    input_key(vk, c[0], mods, true);
    input_key(vk, 0, mods, false);
}

void click_at(POINT p) {
    input_mouse_move(p.x, p.y);
    input_mouse_button(p.x, p.y, true, true);
    input_mouse_button(p.x, p.y, true, false);
}

// A click on the bar item (unless its pop-up is open already), then one on the pop-up item.
void pick(const Step& st, HWND w) {
    POINT p;
    if (!menu_bar_point(w, st.text, &p))
        fail(st.line, "no menu item \"" + st.text + "\" in \"" + st.title + "\"");
    if (!menu_open_on(w, st.text)) click_at(p);
    if (st.subitem.empty()) return;
    if (!menu_popup_point(st.subitem, &p))
        fail(st.line, "no menu item \"" + st.subitem + "\" under \"" + st.text + "\"");
    click_at(p);
}

void shot(const Step& st, HWND w) {
    Surface s;
    if (w) compose_window(w, s);
    else compose_screen(s, screen_width(), screen_height());
    if (!write_png(s, st.file)) fail(st.line, "cannot write \"" + st.file + "\"");
}

void start_close_watch() {
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(kCloseGraceS));
        if (stopped) return;
        std::fprintf(stderr, "%s: the program was still running %d s after its script ended\n",
                     script_path.c_str(), kCloseGraceS);
        std::_Exit(124);
    }).detach();
}

// Runs one step; false when it has to wait for its window to appear.
bool run(const Step& st) {
    HWND w = 0;
    if (st.op <= Op::Menu || st.op == Op::ShotWindow) {
        w = find_top_window(st.title.c_str());
        if (!w) return false;
    }
    POINT p{st.x, st.y};
    if (w) ClientToScreen(w, &p);
    switch (st.op) {
    case Op::Click: click_at(p); break;
    case Op::Press:
        input_mouse_move(p.x, p.y);
        input_mouse_button(p.x, p.y, true, true);
        break;
    case Op::Release:
        input_mouse_move(p.x, p.y);
        input_mouse_button(p.x, p.y, true, false);
        break;
    case Op::Move: input_mouse_move(p.x, p.y); break;
    case Op::Wheel:
        input_mouse_move(p.x, p.y);
        input_mouse_wheel(p.x, p.y, st.notches, 0, st.mods);
        break;
    case Op::Menu: pick(st, w); break;
    case Op::Key:
        input_key(st.vk, st.ch, st.mods, true);
        input_key(st.vk, 0, st.mods, false);
        break;
    case Op::Type:
        for (size_t i = 0; i < st.text.size(); i = utf8_next(st.text, i))
            type_char(st.text.substr(i, utf8_next(st.text, i) - i));
        break;
    case Op::Post:  // received as from the bus, and traced the same way
        trace({"Receive", st.text, std::to_string(st.wp), std::to_string(st.lp)});
        deliver_registered(st.text, st.wp, st.lp);
        break;
    case Op::Sleep: wake = Clock::now() + std::chrono::milliseconds(st.ms); break;
    case Op::Wait:
        if (received[st.text] <= awaited[st.text]) return false;
        ++awaited[st.text];
        break;
    case Op::Shot: shot(st, 0); break;
    case Op::ShotWindow: shot(st, w); break;
    }
    return true;
}

int ms_until(Clock::time_point t) {
    auto d = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
    return d <= 0 ? 0 : int(d) + 1;
}

}  // namespace

bool script_parse(const std::string& text, int* bad_line, std::string* why) {
    std::vector<Step> parsed;
    int line = 0;
    size_t pos = 0;
    try {
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            std::string s = text.substr(pos, end - pos);
            pos = end + 1;
            ++line;
            if (!s.empty() && s.back() == '\r') s.pop_back();
            if (s.size() > kMaxLine) malformed(line, "line too long");
            if (s.find('\0') != std::string::npos) malformed(line, "NUL byte in line");
            std::vector<Token> t = tokenize(s, line);
            if (t.empty() || (!t[0].quoted && t[0].text[0] == '#')) continue;
            parsed.push_back(parse(t, line));
        }
    } catch (const Malformed& m) {
        *bad_line = m.line;
        *why = m.why;
        return false;
    }
    steps = std::move(parsed);
    return true;
}

void script_load(const char* path) {
    script_path = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(0, "cannot read the script");
    std::string text;
    char buf[4096];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, size_t(in.gcount()));
        if (text.size() > kMaxScript) fail(0, "script too long");
    }
    int line;
    std::string why;
    if (!script_parse(text, &line, &why)) fail(line, why);
    // The messages waited for are registered from the start, so that none that comes in
    // before its step is passed over as unknown.
    for (const Step& st : steps)
        if (st.op == Op::Wait) RegisterWindowMessage(st.text.c_str());
    loaded = true;
    wake = Clock::now();
}

bool script_running() { return loaded && !stopped; }

void script_received(const std::string& text) { ++received[text]; }

int script_step() {
    if (!script_running() || closing) return -1;
    if (int wait = ms_until(wake)) return wait;
    if (next_step == steps.size()) {
        closing = true;
        start_close_watch();
        std::vector<HWND> tops = top_windows();
        for (HWND t : tops)
            if (IsWindow(t)) SendMessage(t, WM_CLOSE, 0, 0);
        return 0;
    }
    // The index moves on before the step runs: a step may open a modal loop that asks
    // for the following steps.
    const Step st = steps[next_step++];
    if (st.op == Op::Wait) {
        bool arrived = run(st);
        if (!arrived) --next_step;
        if (arrived || !waiting_for_message) message_wait_since = Clock::now();
        waiting_for_message = !arrived;
        if (!arrived && ms_until(message_wait_since + std::chrono::milliseconds(st.ms)) == 0)
            fail(st.line, "no \"" + st.text + "\" came in within " + std::to_string(st.ms) + " ms");
        return arrived ? 0 : 50;
    }
    if (!run(st)) {
        --next_step;  // nothing ran, so nothing came in between
        // A person would wait for the window to come up; give it a while.
        if (!waiting_for_title) {
            waiting_for_title = true;
            title_wait_since = Clock::now();
        }
        if (ms_until(title_wait_since + std::chrono::milliseconds(kTitleWaitMs)) == 0)
            fail(st.line, "no visible window titled \"" + st.title + "\"");
        return 50;
    }
    waiting_for_title = false;
    return 0;
}

void script_stop() { stopped = true; }

}  // namespace w16
