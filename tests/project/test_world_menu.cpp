// The World menu's dialogs run as a person would: the world size, its colour file and its
// origin, each read back from qor.qpj. The description is written with LF line ends, so a
// rewrite (CR LF) shows even when the values stay the same.
#include "manager_fixture.h"

namespace {

using namespace manager;

std::string crlf(const std::string& lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The map's horizontal scroll arrow pointing east, at the end of the bar under the map.
std::string scroll_east() { return click_map(192, 209); }

TEST_F(Manager, WorldSizeShowsTheSizeAndTakesANewOne) {
    world(3, 2);
    ASSERT_EQ(run(shoot("before.png") + menu("World", "Size") + "shot \"QOR World Size\" " + ws.file("size.png") +
                  "\ntype \"5\"\nkey Tab\ntype \"4\"\nkey Return\n" + shoot("after.png")),
              0);
    EXPECT_EQ(qpj(), "Test\r\n5 4\r\ncols.qcd\r\n3090 -7\r\n");
    // 3 x 2: 60-pixel cells from 10 to 190 across; 5 x 4: 30-pixel cells from 25 to 175, the
    // origin at (85, 100).
    qt::Image before = shot("before.png"), after = shot("after.png");
    EXPECT_EQ(map(before, 25, 130), kWhite);
    EXPECT_EQ(map(before, 10, 130), kGrid);
    EXPECT_EQ(map(after, 25, 130), kGrid);
    EXPECT_EQ(map(after, 24, 130), kWhite);
    EXPECT_EQ(map(after, 85, 145), kAxis);
}

TEST_F(Manager, WorldSizeKeepsBothValuesUnlessBothAreTileCounts) {
    // Field 201 (width), then field 202 (height); each typed over what the dialog shows, or
    // both left as shown (nullptr).
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, nullptr}, {"ab", "4"}, {"5", "xy"}, {"0", "4"}, {"100", "4"}, {"5", "0"}, {"5", "100"}, {"", "4"},
    };
    for (const auto& [w, h] : cases) {
        SCOPED_TRACE(w ? std::string(w) + " x " + h : "as shown");
        world(3, 2);
        const std::string typed = !w ? "" : (*w ? std::string("type \"") + w + "\"\n" : "key Delete\n") +
                                                "key Tab\ntype \"" + h + "\"\n";
        ASSERT_EQ(run(menu("World", "Size") + typed + "key Return\n"), 0);
        // Accepted all the same: rewritten with the old values.
        EXPECT_EQ(qpj(), crlf("Test\n3 2\ncols.qcd\n3090 -7\n"));
    }
}

TEST_F(Manager, WorldSizeReLaysTheMapEvenWhenNothingChanges) {
    world(3, 2);
    ASSERT_EQ(run(shoot("centred.png") + scroll_east() + shoot("scrolled.png") + menu("World", "Size") +
                  "type \"ab\"\nkey Return\n" + shoot("after.png")),
              0);
    EXPECT_FALSE(same_map(shot("centred.png"), shot("scrolled.png")));
    EXPECT_TRUE(same_map(shot("centred.png"), shot("after.png")));
}

TEST_F(Manager, WorldSizeCancelledWritesNothing) {
    world(3, 2);
    ASSERT_EQ(run(menu("World", "Size") + "type \"5\"\nkey Tab\ntype \"4\"\nkey Escape\n"), 0);
    EXPECT_EQ(qpj(), "Test\n3 2\ncols.qcd\n3090 -7\n");
}

class Colours : public Manager {
protected:
    void SetUp() override {
        Manager::SetUp();
        qt::write_file(project + "cols.qcd", "1\n0 0,0,0\n");
        qt::write_file(project + "night.qcd", "1\n0 0,0,0\n");
        qt::write_file(project + "notes.txt", "not a colour file");
    }
    // The list is the third stop after OK and Cancel; Down chooses the next entry.
    static std::string open_colours() { return menu("World", "Colors") + "key Tab\nkey Tab\n"; }
};

TEST_F(Colours, ChoosingAnotherColourFileRewritesTheDescription) {
    ASSERT_EQ(run(open_colours() + "key Down\nkey Return\n"), 0);
    EXPECT_EQ(qpj(), "Test\r\n4 4\r\nnight.qcd\r\n3090 -7\r\n");
}

TEST_F(Colours, AColourFileNotInTheListIsKept) {
    world(4, 4, "sea.qcd");
    ASSERT_EQ(run(open_colours() + "key Return\n"), 0);
    EXPECT_EQ(qpj(), "Test\r\n4 4\r\nsea.qcd\r\n3090 -7\r\n");
}

// qor.qpj keeps the colour file as one token of at most 31 characters: a longer name is kept
// whole up to that, and one it cannot keep (longer, or with a blank) is refused with a box
// that says why; the dialog stays open, and Cancel then writes nothing.
TEST_F(Colours, NamesAreKeptWholeOrRefused) {
    const struct {
        const char* name;
        bool kept;
    } cases[] = {
        {"mountain_night.qcd", true},
        {"the_31_characters_of_a_name.qcd", true},
        {"the_32_characters_of_a_names.qcd", false},
        {"a b.qcd", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world(4, 4, "zzz.qcd");  // selects nothing, so Down picks the first name
        std::remove((project + "cols.qcd").c_str());
        std::remove((project + "night.qcd").c_str());
        qt::write_file(project + c.name, "1\n0 0,0,0\n");
        ASSERT_EQ(run(open_colours() + "key Down\nkey Return\n" + (c.kept ? "" : "key Return\nkey Escape\n")), 0);
        if (c.kept) {
            EXPECT_EQ(qpj(), std::string("Test\r\n4 4\r\n") + c.name + "\r\n3090 -7\r\n");
        } else {
            EXPECT_EQ(qpj(), "Test\n4 4\nzzz.qcd\n3090 -7\n");
            EXPECT_NE(trace().find(std::string("MessageBox\tWorld Colors\t") + c.name), std::string::npos) << trace();
        }
        std::remove((project + c.name).c_str());
    }
}

TEST_F(Colours, CancelWritesNothing) {
    ASSERT_EQ(run(open_colours() + "key Down\nkey Escape\n"), 0);
    EXPECT_EQ(qpj(), "Test\n4 4\ncols.qcd\n3090 -7\n");
}

// The origin dialog's tab order: longitude degrees (where it opens) and minutes, latitude
// degrees and minutes, OK, Cancel, the E/W and N/S buttons. Enter on a field is OK.
TEST_F(Manager, WorldOriginInDegreesMinutesAndHemispheres) {
    const std::string to_east_west = "key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\n";
    const struct {
        const char* name;
        std::string steps;
        const char* stored;  // latitude and longitude in qor.qpj
        const char* shown;   // the status line's longitude and latitude after the repaint
    } cases[] = {
        {"OK as opened", "key Return\n", "3090 -7", "0 7 W, 51 30 N"},
        {"both hemispheres turned", to_east_west + "key Space\nkey Tab\nkey Space\nkey Tab\nkey Return\n", "-3090 7",
         "0 7 E, 51 30 S"},
        {"a hemisphere turned twice", to_east_west + "key Space\nkey Space\nkey Tab\nkey Tab\nkey Return\n", "3090 -7",
         "0 7 W, 51 30 N"},
        {"minutes beyond 60", "type \"10\"\nkey Tab\ntype \"75\"\nkey Tab\ntype \"45\"\nkey Tab\ntype \"0\"\nkey Return\n",
         "2700 -675", "11 15 W, 45 0 N"},
        {"a minutes field emptied", "type \"10\"\nkey Tab\nkey Delete\nkey Return\n", "3090 -7", "0 7 W, 51 30 N"},
        {"letters", "type \"10\"\nkey Tab\nkey Tab\ntype \"x\"\nkey Return\n", "3090 -7", "0 7 W, 51 30 N"},
        {"a minus sign", "type \"-1\"\nkey Return\n", "3090 -7", "0 7 W, 51 30 N"},
        {"beyond 32767 minutes", "type \"546\"\nkey Tab\ntype \"8\"\nkey Return\n", "3090 -7", "0 7 W, 51 30 N"},
        {"32767 minutes", "type \"546\"\nkey Tab\ntype \"7\"\nkey Return\n", "3090 -32767", "546 7 W, 51 30 N"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world(4, 4);
        ASSERT_EQ(run(menu("World", "Origin") + c.steps), 0);
        // Accepted in every case: rewritten, and the window repainted.
        EXPECT_EQ(qpj(), "Test\r\n4 4\r\ncols.qcd\r\n" + std::string(c.stored) + "\r\n");
        const std::string t = trace(), geo = "TextOut\tQOR\t20\t235\t";
        const size_t last = t.rfind(geo), first = t.find(geo);
        ASSERT_NE(last, std::string::npos) << t;
        EXPECT_NE(first, last) << t;
        EXPECT_EQ(t.substr(last + geo.size(), t.find('\n', last) - last - geo.size()), std::string(c.shown) + "      ");
    }
}

TEST_F(Manager, WorldOriginCancelledWritesNothing) {
    ASSERT_EQ(run(menu("World", "Origin") + "shot \"QOR World Origin\" " + ws.file("origin.png") +
                  "\nkey Escape\n"),
              0);
    EXPECT_EQ(qpj(), "Test\n4 4\ncols.qcd\n3090 -7\n");  // cancelled: nothing written
}

}  // namespace
