// SPDX-License-Identifier: MIT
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

// A number that is no tile count of 1 to 99 is refused with a message saying so; the dialog
// stays open with that field's text selected, so typing replaces it and OK takes both.
TEST_F(Manager, WorldSizeRefusesAnythingButTileCounts) {
    const std::string wide = "The number of tiles wide must be a whole number from 1 to 99.";
    const std::string high = "The number of tiles high must be a whole number from 1 to 99.";
    // Field 201 (width), then field 202 (height), each typed over what the dialog shows
    // ("" empties it); the message, and what is stored once 7 replaces the refused value.
    struct Case { const char* w; const char* h; std::string message; const char* stored; };
    const Case cases[] = {
        {"0", "4", wide, "7 4"}, {"100", "4", wide, "7 4"}, {"150", "4", wide, "7 4"},
        {"5", "0", high, "5 7"}, {"5", "100", high, "5 7"}, {"99999999", "4", wide, "7 4"},
    };
    auto typed = [](const char* text) { return *text ? std::string("type \"") + text + "\"\n" : "key Delete\n"; };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.w) + " x " + c.h);
        world(3, 2);
        ASSERT_EQ(run(menu("World", "Size") + typed(c.w) + "key Tab\n" + typed(c.h) + "key Return\n" +
                      "key Return\ntype \"7\"\nkey Return\n"),
                  0);
        EXPECT_TRUE(traced("MessageBox\tQOR World Size\t" + c.message + "\t0030")) << trace();
        EXPECT_EQ(qpj(), crlf("Test\n" + std::string(c.stored) + "\ncols.qcd\n3090 -7\n"));
    }
    // Tile counts as shown are taken at once.
    world(3, 2);
    ASSERT_EQ(run(menu("World", "Size") + "key Return\n"), 0);
    EXPECT_EQ(trace().find("MessageBox"), std::string::npos) << trace();
    EXPECT_EQ(qpj(), crlf("Test\n3 2\ncols.qcd\n3090 -7\n"));
}

// A field with no number in it (letters, emptied, a sign) leaves the size as it was, and OK
// ends the dialog as accepted: qor.qpj, rewritten only then, has the old values; no message.
TEST_F(Manager, WorldSizeWithoutANumberKeepsTheSizeAndCloses) {
    struct Case { const char* w; const char* h; };
    const Case cases[] = {{"ab", "4"}, {"5", "xy"}, {"", "4"}, {"99", ""}, {"-5", "4"}};
    auto typed = [](const char* text) { return *text ? std::string("type \"") + text + "\"\n" : "key Delete\n"; };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.w) + " x " + c.h);
        world(3, 2);
        ASSERT_EQ(run(menu("World", "Size") + typed(c.w) + "key Tab\n" + typed(c.h) + "key Return\n"), 0);
        EXPECT_EQ(trace().find("MessageBox"), std::string::npos) << trace();
        EXPECT_EQ(qpj(), crlf("Test\n3 2\ncols.qcd\n3090 -7\n"));
    }
}

TEST_F(Manager, WorldSizeReLaysTheMapEvenWhenNothingChanges) {
    world(3, 2);
    ASSERT_EQ(run(shoot("centred.png") + scroll_east() + shoot("scrolled.png") + menu("World", "Size") +
                  "key Return\n" + shoot("after.png")),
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
        {"the far corners", "type \"180\"\nkey Tab\ntype \"0\"\nkey Tab\ntype \"90\"\nkey Tab\ntype \"0\"\nkey Return\n",
         "5400 -10800", "180 0 W, 90 0 N"},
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

// Degrees beyond 180 or 90, minutes beyond 59, and more than 180 or 90 degrees in all are
// refused with a message saying what they may be; the dialog stays open with that field's
// text selected, so typing replaces it.
TEST_F(Manager, WorldOriginRefusesPlacesOffTheGlobe) {
    const std::string lon_deg = "The longitude's degrees must be a whole number from 0 to 180.";
    const std::string lon_min = "The longitude's minutes must be a whole number from 0 to 59.";
    const std::string lat_deg = "The latitude's degrees must be a whole number from 0 to 90.";
    const struct {
        const char* name;
        std::string steps, message;
        const char* fix;     // typed over the refused field
        const char* stored;  // latitude and longitude in qor.qpj after the fix
    } cases[] = {
        {"minutes beyond 59", "type \"10\"\nkey Tab\ntype \"75\"\n", lon_min, "15", "3090 -615"},
        {"beyond 180 degrees", "type \"181\"\n", lon_deg, "179", "3090 -10747"},
        {"beyond 16 bits", "type \"70000\"\n", lon_deg, "179", "3090 -10747"},
        {"beyond 90 degrees", "key Tab\nkey Tab\ntype \"91\"\n", lat_deg, "89", "5370 -7"},
        {"more than 180 degrees in all", "type \"180\"\nkey Tab\ntype \"1\"\n",
         "The longitude must be at most 180 degrees 0 minutes.", "0", "3090 -10800"},
        {"more than 90 degrees in all", "key Tab\nkey Tab\ntype \"90\"\n",
         "The latitude must be at most 90 degrees 0 minutes.", "0", "5400 -7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world(4, 4);
        ASSERT_EQ(run(menu("World", "Origin") + c.steps + "key Return\nkey Return\ntype \"" + c.fix +
                      "\"\nkey Return\n"),
                  0);
        EXPECT_TRUE(traced("MessageBox\tQOR World Origin\t" + c.message + "\t0030")) << trace();
        EXPECT_EQ(qpj(), "Test\r\n4 4\r\ncols.qcd\r\n" + std::string(c.stored) + "\r\n");
    }
}

// A field with no number in it (emptied, letters, a minus sign) changes nothing, and OK
// closes the dialog as accepted: qor.qpj is rewritten with the old origin, and no message.
TEST_F(Manager, WorldOriginWithoutANumberChangesNothingAndCloses) {
    const struct {
        const char* name;
        std::string steps;
    } cases[] = {
        {"a minutes field emptied", "type \"10\"\nkey Tab\nkey Delete\n"},
        {"letters", "type \"10\"\nkey Tab\nkey Tab\ntype \"x\"\n"},
        {"a minus sign", "type \"-1\"\n"},
        {"the last field emptied", "key Tab\nkey Tab\nkey Tab\nkey Delete\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world(4, 4);
        ASSERT_EQ(run(menu("World", "Origin") + c.steps + "key Return\n"), 0);
        EXPECT_EQ(trace().find("MessageBox"), std::string::npos) << trace();
        EXPECT_EQ(qpj(), "Test\r\n4 4\r\ncols.qcd\r\n3090 -7\r\n");
    }
}

// OK reads the fields latitude first (degrees, minutes), then longitude, whatever their tab
// order: the first without a number ends the dialog as accepted with nothing changed, and a
// number out of range met before it is refused, its field focused with its text selected.
TEST_F(Manager, WorldOriginReadsLatitudeThenLongitude) {
    const std::string lat_deg = "The latitude's degrees must be a whole number from 0 to 90.";
    const std::string lon_min = "The longitude's minutes must be a whole number from 0 to 59.";
    // The dialog opens on the longitude's degrees; two tabs lead to the latitude's.
    const struct {
        const char* name;
        std::string steps, message;  // the message shown, or none
    } cases[] = {
        {"longitude out of range, latitude minutes not a number",
         "type \"181\"\nkey Tab\nkey Tab\nkey Tab\ntype \"x\"\nkey Return\n", ""},
        {"longitude minutes out of range, latitude degrees not a number",
         "key Tab\ntype \"75\"\nkey Tab\ntype \"x\"\nkey Return\n", ""},
        {"latitude out of range, longitude not a number",
         "type \"x\"\nkey Tab\nkey Tab\ntype \"91\"\nkey Return\nkey Return\ntype \"89\"\nkey Return\n", lat_deg},
        {"longitude minutes out of range, latitude in range",
         "key Tab\ntype \"75\"\nkey Tab\ntype \"45\"\nkey Return\nkey Return\ntype \"15\"\nkey Return\n", lon_min},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world(4, 4);
        ASSERT_EQ(run(menu("World", "Origin") + c.steps), 0);
        if (c.message.empty())
            EXPECT_EQ(trace().find("MessageBox"), std::string::npos) << trace();
        else
            EXPECT_TRUE(traced("MessageBox\tQOR World Origin\t" + c.message + "\t0030")) << trace();
        const char* stored = c.message == lon_min ? "2730 -15" : "3090 -7";
        EXPECT_EQ(qpj(), "Test\r\n4 4\r\ncols.qcd\r\n" + std::string(stored) + "\r\n");
    }
}

TEST_F(Manager, WorldOriginCancelledWritesNothing) {
    ASSERT_EQ(run(menu("World", "Origin") + "shot \"QOR World Origin\" " + ws.file("origin.png") +
                  "\nkey Escape\n"),
              0);
    EXPECT_EQ(qpj(), "Test\n4 4\ncols.qcd\n3090 -7\n");  // cancelled: nothing written
}

}  // namespace
