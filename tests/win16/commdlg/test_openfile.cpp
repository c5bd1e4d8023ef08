// SPDX-License-Identifier: MIT
// GetOpenFileName driven as a person would, in this process: typed names and the record's
// answer, default extension, the existence flags, filters and their index, browsing through
// directories, patterns, Cancel, buffers too small, and the look.
#include "pictures.h"
#include "test_support.h"
#include "user/user.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace {

// ---- a person at the dialog -------------------------------------------------------------------

// Steps run one at a time from messages to a hidden window of the test's, so that they run
// inside the dialog's modal loop. Between two steps the driver lets everything the step's
// input caused be handled (the characters TranslateMessage posts come after the step's own
// messages). A dialog still open after the last step is cancelled, and noted. Messages of
// an earlier run (its generation in wParam) are left alone.
constexpr UINT kStep = WM_USER + 0x51, kSettle = WM_USER + 0x52;
std::vector<std::function<void()>> steps;
size_t next_step = 0;
WPARAM generation = 0;
bool left_open = false;

LRESULT driver_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != kStep && msg != kSettle) return DefWindowProc(w, msg, wp, lp);
    if (wp != generation) return 0;
    if (msg == kSettle) {
        PostMessage(w, kStep, generation, 0);
        return 0;
    }
    if (next_step < steps.size()) {
        steps[next_step++]();
        PostMessage(w, kSettle, generation, 0);
    } else if (w16::is_dialog(w16::active_window())) {
        left_open = true;
        EndDialog(w16::active_window(), IDCANCEL);
    }
    return 0;
}

HWND driver() {
    static HWND d = [] {
        w16::WindowClass* c = w16::layer_class("openfile test driver", driver_proc, 0);
        return CreateWindow(c->name.c_str(), "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    }();
    return d;
}

BOOL run(OPENFILENAME* ofn, std::vector<std::function<void()>> s) {
    steps = std::move(s);
    next_step = 0;
    left_open = false;
    PostMessage(driver(), kStep, ++generation, 0);
    return GetOpenFileName(ofn);
}

HWND dialog() { return w16::active_window(); }

// The n-th control of a class in the dialog, in creation order.
HWND control(const char* cls, int n = 0) {
    w16::Window* d = w16::window(dialog());
    if (!d) return 0;
    for (HWND c : d->children)
        if (w16::window(c)->cls->name == cls && n-- == 0) return c;
    return 0;
}
HWND name_field() { return control("edit"); }
HWND files() { return control("listbox", 0); }
HWND dirs() { return control("listbox", 1); }
HWND types() { return control("combobox"); }
HWND path_label() { return control("static", 2); }

// The open dialog as drawn, with the rectangles of the given controls in its coordinates.
// The steps keep the queue busy, so the paints are made here.
bool capture(w16::Surface* shot, std::initializer_list<std::pair<HWND, RECT*>> controls) {
    UpdateWindow(dialog());
    for (HWND c : w16::window(dialog())->children) UpdateWindow(c);
    if (!w16::compose_window(dialog(), *shot)) return false;
    RECT d;
    GetWindowRect(dialog(), &d);
    for (auto [control, r] : controls) {
        GetWindowRect(control, r);
        *r = RECT{int16_t(r->left - d.left), int16_t(r->top - d.top), int16_t(r->right - d.left),
                  int16_t(r->bottom - d.top)};
    }
    return true;
}

void key(WPARAM vk, char ch = 0, int mods = 0) {
    w16::input_key(vk, ch, mods, true);
    w16::input_key(vk, 0, mods, false);
}
void type(const std::string& text) {
    for (char c : text) {
        int mods = 0;
        WPARAM vk = w16::key_for_char(c, &mods);
        key(vk, c, mods);
    }
}
// Types over the name field's text and presses Enter.
std::function<void()> enter_name(const std::string& text) {
    return [text] {
        SetFocus(name_field());
        SendMessage(name_field(), EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
        type(text);
        key(VK_RETURN);
    };
}
void click(HWND w, int x, int y) {
    POINT p{int16_t(x), int16_t(y)};
    ClientToScreen(w, &p);
    w16::input_mouse_move(p.x, p.y);
    w16::input_mouse_button(p.x, p.y, true, true);
    w16::input_mouse_button(p.x, p.y, true, false);
}
// A click on the i-th entry of a list box (a second one soon after is a double click).
void click_entry(HWND list, int i) { click(list, 10, i * w16::listbox_item_height() + 2); }

std::string text(HWND w) {
    char buf[1024] = "";
    GetWindowText(w, buf, sizeof buf);
    return buf;
}
std::vector<std::string> entries(HWND list) {
    std::vector<std::string> out;
    LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        std::string s(size_t(SendMessage(list, LB_GETTEXTLEN, WPARAM(i), 0)), '\0');
        SendMessage(list, LB_GETTEXT, WPARAM(i), w16::pointer_key(s.data()));
        out.push_back(s);
    }
    return out;
}
std::string cwd() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? buf : "";
}
std::string real(const std::string& p) {
    char buf[PATH_MAX];
    return realpath(p.c_str(), buf) ? buf : p;
}

// ---- the fixture ------------------------------------------------------------------------------

const char kFilters[] = "Text files (*.txt)\0*.txt\0Data (*.dat;*.qpj)\0*.dat;*.QPJ\0All Files (*.*)\0*.*\0";

class OpenFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qt::own_trace();
        qt::start_headless("test_openfile");
    }
    void SetUp() override {
        root = real(dir.path());
        qt::write_file(dir.file("alpha.txt"), "a");
        qt::write_file(dir.file("Notes.TXT"), "n");
        qt::write_file(dir.file("table.dat"), "t");
        qt::write_file(dir.file("PROJ.QPJ"), "p");
        qt::write_file(dir.file("image.pcx"), "i");
        mkdir(dir.file("sub").c_str(), 0700);
        mkdir(dir.file("Second").c_str(), 0700);
        qt::write_file(dir.file("sub/beta.txt"), "b");
        qt::write_file(dir.file("sub/gamma.dat"), "g");
        std::memset(&ofn, 0, sizeof ofn);
        ofn.lStructSize = OPENFILENAME_SIZE;
        ofn.lpstrFilter = kFilters;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrFileTitle = title;
        ofn.nMaxFileTitle = sizeof title;
        ofn.lpstrInitialDir = initial.c_str();
        ofn.lpstrTitle = "Copy File";
        ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
        qt::write_file(qt::own_trace(), "");
    }
    std::string boxes() { return qt::read_file(qt::own_trace()); }

    qt::TempDir dir;
    std::string root, initial = real(dir.path());
    qt::ChangeDir stay{"/"};  // the dialog's browsing is undone after each test
    OPENFILENAME ofn;
    char file[1024] = "", title[256] = "";
};

// ---- tests -----------------------------------------------------------------------------------

TEST_F(OpenFile, TypedNamesGiveTheFullPathTitleAndOffsets) {
    struct Case {
        const char* typed;
        DWORD flags;
        const char* def_ext;
        const char* path;  // relative to the directory; null: the dialog refuses the name
        const char* box;   // the start of the message box text, when one shows
    };
    const Case cases[] = {
        {"alpha.txt", 0x1800, nullptr, "alpha.txt", nullptr},
        {"ALPHA.TXT", 0x1800, nullptr, "alpha.txt", nullptr},  // the name as it exists
        {"notes.txt", 0x1800, nullptr, "Notes.TXT", nullptr},
        {"proj", 0x1800, "qpj", "PROJ.QPJ", nullptr},          // default extension, any case
        {"sub/Beta.txt", 0x1800, nullptr, "sub/beta.txt", nullptr},
        {"SUB/../sub/./beta.txt", 0x1800, nullptr, "sub/beta.txt", nullptr},
        {"missing.txt", 0x1800, nullptr, nullptr, "missing.txt\nFile not found.\nPlease verify"},
        {"missing", 0x1800, "qpj", nullptr, "missing.qpj\nFile not found."},
        {"nodir/x.txt", 0x1800, nullptr, nullptr, "nodir/x.txt\nPath does not exist."},
        {"newproj", 0, nullptr, "newproj", nullptr},           // Create Project: need not exist
        {"newproj", 0, "qpj", "newproj.qpj", nullptr},
        {"  image.pcx ", 0x1800, nullptr, "image.pcx", nullptr},
        // Letters beyond ASCII fold too, in every component.
        {"KRAK\xC3\x93W/QOR.QPJ", 0x1800, nullptr, "Krak\xC3\xB3w/qor.qpj", nullptr},
        {"krak\xC3\xB3w/\xC5\x82\xC3\x93" "D\xC5\xB9.DAT", 0x1800, nullptr, "Krak\xC3\xB3w/\xC5\x81\xC3\xB3" "d\xC5\xBA.dat", nullptr},
        {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91\xCE\xA3", 0x1800, "qcd", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1\xCF\x82.qcd", nullptr},
    };
    mkdir(dir.file("Krak\xC3\xB3w").c_str(), 0700);
    qt::write_file(dir.file("Krak\xC3\xB3w/qor.qpj"), "q");
    qt::write_file(dir.file("Krak\xC3\xB3w/\xC5\x81\xC3\xB3" "d\xC5\xBA.dat"), "d");
    qt::write_file(dir.file("\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1\xCF\x82.qcd"), "s");  // σοφιας
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetUp();
        ofn.Flags = c.flags;
        ofn.lpstrDefExt = c.def_ext;
        std::strcpy(file, "untouched");
        BOOL ok = run(&ofn, {enter_name(c.typed)});
        if (c.path) {
            std::string want = root + "/" + c.path;
            EXPECT_TRUE(ok);
            EXPECT_FALSE(left_open);
            EXPECT_EQ(std::string(file), want);
            std::string name = want.substr(want.rfind('/') + 1);
            EXPECT_EQ(std::string(title), name);
            EXPECT_EQ(ofn.nFileOffset, want.size() - name.size());
            size_t dot = name.rfind('.');
            EXPECT_EQ(ofn.nFileExtension, dot == std::string::npos ? 0 : ofn.nFileOffset + dot + 1);
            EXPECT_EQ(boxes(), "");
        } else {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(left_open);  // the dialog stayed for another name
            EXPECT_STREQ(file, "untouched");
            std::string box = c.box;  // the trace shows line ends as blanks
            std::replace(box.begin(), box.end(), '\n', ' ');
            EXPECT_NE(boxes().find("MessageBox\tCopy File\t" + box), std::string::npos) << boxes();
        }
    }
}

// "~" and "~/..." in the name field stand for the home directory, as in the desktop's file
// choosers: a file there, the home itself and a pattern in one of its directories are
// browsed to. "~name" and a "~" inside a name are names as typed.
TEST_F(OpenFile, TildeNamesTheHomeDirectory) {
    const std::string home = root + "/home";
    mkdir(home.c_str(), 0700);
    mkdir((home + "/Downloads").c_str(), 0700);
    qt::write_file(home + "/Downloads/alpine.qcd", "c");
    qt::write_file(dir.file("~other"), "o");
    const char* saved = std::getenv("HOME");
    const std::string was = saved ? saved : "";
    setenv("HOME", home.c_str(), 1);
    struct Case { const char* typed; const char* path; const char* dir; };  // path: the answer, else where it stays
    const Case cases[] = {
        {"~/Downloads/alpine.qcd", "/home/Downloads/alpine.qcd", nullptr},
        {"  ~/Downloads/../Downloads/alpine.qcd", "/home/Downloads/alpine.qcd", nullptr},
        {"~", nullptr, "/home"},
        {"~/", nullptr, "/home"},
        {"~/Downloads/*.qcd", nullptr, "/home/Downloads"},
        {"~other", "/~other", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetUp();
        std::string stayed;
        const BOOL ok = run(&ofn, {enter_name(c.typed), [&] { stayed = cwd(); }});
        if (c.path) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(std::string(file), root + c.path);
            EXPECT_EQ(boxes(), "");
        } else {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(left_open);
            EXPECT_EQ(stayed, root + c.dir);
            EXPECT_EQ(boxes(), "");
        }
    }
    if (saved) setenv("HOME", was.c_str(), 1);
    else unsetenv("HOME");
}

TEST_F(OpenFile, AbsoluteNameAndInitialDirectory) {
    ofn.lpstrInitialDir = nullptr;  // starts where the process is: "/"
    std::string abs = root + "/sub/gamma.dat";
    std::string seen_dir;
    ASSERT_TRUE(run(&ofn, {[&] { seen_dir = cwd(); }, enter_name(abs)}));
    EXPECT_EQ(seen_dir, "/");
    EXPECT_EQ(std::string(file), abs);
    EXPECT_EQ(std::string(title), "gamma.dat");
}

TEST_F(OpenFile, StartsWithTheFileBufferOrThePattern) {
    std::string name_shown, caption;
    std::vector<std::string> listed, dirs_listed;
    run(&ofn, {[&] {
        name_shown = text(name_field());
        caption = text(dialog());
        listed = entries(files());
        dirs_listed = entries(dirs());
    }});
    EXPECT_EQ(name_shown, "*.txt");
    EXPECT_EQ(caption, "Copy File");
    EXPECT_EQ(listed, (std::vector<std::string>{"alpha.txt", "Notes.TXT"}));
    EXPECT_EQ(dirs_listed, (std::vector<std::string>{"[..]", "[Second]", "[sub]"}));

    std::strcpy(file, "table.dat");
    ofn.lpstrTitle = nullptr;
    run(&ofn, {[&] {
        name_shown = text(name_field());
        caption = text(dialog());
    }});
    EXPECT_EQ(name_shown, "table.dat");
    EXPECT_EQ(caption, "Open");
}

TEST_F(OpenFile, ChosenFilterListsItsFilesAndIsWrittenBack) {
    std::vector<std::string> descriptions, listed_second, listed_third;
    std::string shown;
    ASSERT_TRUE(run(&ofn, {[&] {
                               LRESULT n = SendMessage(types(), CB_GETCOUNT, 0, 0);
                               for (LRESULT i = 0; i < n; ++i) {
                                   char buf[64];
                                   SendMessage(types(), CB_GETLBTEXT, WPARAM(i), w16::pointer_key(buf));
                                   descriptions.push_back(buf);
                               }
                               SetFocus(types());
                               key(VK_DOWN);
                           },
                           [&] {
                               listed_second = entries(files());
                               shown = text(name_field());
                               key(VK_DOWN);
                           },
                           [&] { listed_third = entries(files()); }, [&] { click_entry(files(), 1); },
                           [&] { click_entry(files(), 1); }}));
    EXPECT_EQ(descriptions, (std::vector<std::string>{"Text files (*.txt)", "Data (*.dat;*.qpj)", "All Files (*.*)"}));
    EXPECT_EQ(listed_second, (std::vector<std::string>{"PROJ.QPJ", "table.dat"}));
    EXPECT_EQ(shown, "*.dat;*.QPJ");
    EXPECT_EQ(listed_third.size(), 5u);
    EXPECT_EQ(std::string(title), "image.pcx");  // the double-clicked entry
    EXPECT_EQ(ofn.nFilterIndex, 3u);

    // The next call starts on the filter chosen last.
    std::string start_shown;
    run(&ofn, {[&] { start_shown = text(types()); }});
    EXPECT_EQ(start_shown, "All Files (*.*)");
}

TEST_F(OpenFile, ClickPutsTheNameInTheField) {
    std::string shown;
    ASSERT_TRUE(run(&ofn, {[] { click_entry(files(), 1); }, [&] { shown = text(name_field()); },
                           [] { click(control("button", 0), 5, 5); }}));
    EXPECT_EQ(shown, "Notes.TXT");
    EXPECT_EQ(std::string(file), root + "/Notes.TXT");
    EXPECT_EQ(ofn.nFilterIndex, 1u);
}

TEST_F(OpenFile, BrowsingChangesTheDirectory) {
    struct Seen {
        std::string dir, label, name;
        std::vector<std::string> listed;
    };
    auto look = [](Seen* s) {
        return [s] { *s = Seen{cwd(), text(path_label()), text(name_field()), entries(files())}; };
    };
    Seen by_click, by_enter, by_typing, by_pattern;
    // "[..]", "[Second]", "[sub]": a double click on "[sub]", then Enter on "[..]", then the
    // name typed, then a pattern with a directory.
    ASSERT_TRUE(run(&ofn, {[] { click_entry(dirs(), 2); }, [] { click_entry(dirs(), 2); }, look(&by_click),
                           [] {
                               SetFocus(dirs());
                               key(VK_HOME);
                               key(VK_RETURN);
                           },
                           look(&by_enter), enter_name("Second"), look(&by_typing), enter_name("../SUB/*.dat"),
                           look(&by_pattern), enter_name("gamma.dat")}));
    EXPECT_EQ(by_click.dir, root + "/sub");
    EXPECT_EQ(by_click.listed, (std::vector<std::string>{"beta.txt"}));
    EXPECT_EQ(by_click.name, "*.txt");
    EXPECT_EQ(by_enter.dir, root);
    EXPECT_EQ(by_typing.dir, root + "/Second");
    EXPECT_TRUE(by_typing.listed.empty());
    EXPECT_EQ(by_pattern.dir, root + "/sub");
    EXPECT_EQ(by_pattern.listed, (std::vector<std::string>{"gamma.dat"}));
    EXPECT_EQ(by_pattern.name, "*.dat");
    // The label shows the directory, or its end with "..." when it is too long.
    for (const Seen* s : {&by_click, &by_enter, &by_typing, &by_pattern}) {
        std::string tail = s->label.substr(s->label.rfind('/'));
        EXPECT_EQ(s->dir.substr(s->dir.size() - tail.size()), tail);
        EXPECT_TRUE(s->label == s->dir || s->label.rfind(".../", 0) == 0) << s->label;
    }
    EXPECT_EQ(std::string(file), root + "/sub/gamma.dat");
    EXPECT_EQ(cwd(), root + "/sub");  // left where the browsing ended
}

TEST_F(OpenFile, CancelWritesNothing) {
    std::strcpy(file, "keep");
    std::strcpy(title, "this");
    ofn.nFilterIndex = 1;
    for (auto cancel : std::vector<std::function<void()>>{
             [] { key(VK_ESCAPE); }, [] { click(control("button", 1), 5, 5); },
             [] { SendMessage(dialog(), WM_CLOSE, 0, 0); }}) {
        SCOPED_TRACE(cwd());
        EXPECT_FALSE(run(&ofn, {[] {
                                    SetFocus(types());
                                    key(VK_DOWN);
                                },
                                enter_name("sub"), cancel}));
        EXPECT_FALSE(left_open);
        EXPECT_STREQ(file, "keep");
        EXPECT_STREQ(title, "this");
        EXPECT_EQ(ofn.nFilterIndex, 1u);
        EXPECT_EQ(ofn.nFileOffset, 0);
        EXPECT_EQ(cwd(), root + "/sub");  // where the browsing left it
    }
}

TEST_F(OpenFile, AnswerTooLongForItsBufferFails) {
    std::string name = std::string(60, 'n') + ".txt";
    qt::write_file(dir.file(name), "x");
    struct Case { DWORD max_file, max_title; bool ok; };
    const Case cases[] = {
        {DWORD(root.size() + 1 + name.size() + 1), DWORD(name.size() + 1), true},
        {DWORD(root.size() + 1 + name.size()), 256, false},
        {1024, DWORD(name.size()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max_file);
        std::strcpy(file, "keep");
        std::strcpy(title, "this");
        ofn.nMaxFile = c.max_file;
        ofn.nMaxFileTitle = c.max_title;
        EXPECT_EQ(run(&ofn, {enter_name(name)}), c.ok);
        EXPECT_FALSE(left_open);
        if (c.ok) {
            EXPECT_EQ(std::string(file), root + "/" + name);
        } else {
            EXPECT_STREQ(file, "keep");
            EXPECT_STREQ(title, "this");
        }
    }
}

TEST_F(OpenFile, BadRecordsFailWithoutADialog) {
    OPENFILENAME bad = ofn;
    bad.lStructSize = 76;
    EXPECT_FALSE(GetOpenFileName(&bad));
    bad = ofn;
    bad.lpstrFile = nullptr;
    EXPECT_FALSE(GetOpenFileName(&bad));
    EXPECT_FALSE(GetOpenFileName(nullptr));
    EXPECT_EQ(cwd(), "/");  // not even the initial directory was entered
}

// The type list shows a long filter text whole, with room between it and the button.
TEST_F(OpenFile, TheTypeListShowsALongFilterWhole) {
    const std::string description = "QOR Project Files (*.QPJ)";
    const std::string filters = description + '\0' + "*.qpj" + '\0' + '\0';
    ofn.lpstrFilter = filters.c_str();
    w16::Surface shot;
    RECT combo{};
    run(&ofn, {[&] {
        ASSERT_TRUE(capture(&shot, {{types(), &combo}}));
        key(VK_ESCAPE);
    }});
    ASSERT_GT(shot.w, 0);
    // The field: inside the frame, left of the 17-pixel button.
    const int button = combo.right - 17;
    int first = INT_MAX, last = INT_MIN;
    for (int y = combo.top + 2; y < combo.bottom - 2; ++y)
        for (int x = combo.left + 1; x < button; ++x)
            if (shot.row(y)[x] == w16::kBlack) first = std::min(first, x), last = std::max(last, x);
    ASSERT_LE(first, last);
    EXPECT_LE(first + w16::label_width(description) + 2, button);
}

// The Open dialog's look: grey face, white name field and lists with black frames, the
// labels, and the default OK button above Cancel at the right. With W16_SHOT_DIR set, the
// shot is also kept there (openfile.png) for a person to look at.
TEST_F(OpenFile, LooksLikeTheOpenDialog) {
    w16::Surface shot;
    RECT edit{}, list{}, ok{};
    run(&ofn, {[&] {
        ASSERT_TRUE(capture(&shot, {{name_field(), &edit}, {files(), &list}, {control("button", 0), &ok}}));
        qt::keep_shot(shot, "openfile.png");
    }});
    ASSERT_GT(shot.w, 0);
    auto at = [&](int x, int y) { return shot.row(y)[x]; };
    EXPECT_EQ(at(edit.left, edit.top + 5), w16::kBlack);           // the field's frame
    EXPECT_EQ(at(edit.right - 3, edit.top + 3), w16::kWhite);      // and inside
    EXPECT_EQ(at(list.left, list.top + 5), w16::kBlack);
    EXPECT_EQ(at(list.left + 2, list.bottom - 3), w16::kWhite);
    EXPECT_EQ(at(edit.left - 3, edit.top), w16::kLightGrey);       // the dialog's face
    EXPECT_LT(edit.right, ok.left);                                // OK at the right
    EXPECT_EQ(at(ok.left + 1, ok.top + 1), w16::kBlack);           // the default button's frame
}

}  // namespace
