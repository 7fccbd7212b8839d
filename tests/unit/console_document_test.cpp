/*
 * Tests a bounded view of program output and the mirror that copies it into a text box.
 * ConsoleDocument keeps a head and the newest lines within two byte budgets, a marker for what
 * fell between, notes and the unfinished current line. BoxMirror turns the difference between the
 * box and Render() into edits of bounded size. The local Box applies those edits and records the
 * largest, and the property test feeds random bytes through LineSplitter in random pieces.
 */
#include "console/console_document.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/unit/oem_936.h"

using namespace torvane;

namespace {

// The run box as the tests see it: a text that edits apply to.
struct Box {
    // largest holds the longest inserted text, checked against the slice size.
    std::u16string text;
    int edits = 0;
    size_t largest = 0;
    void Apply(const BoxEdit& e) {
        // An ASSERT here returns from Apply alone, so an edit out of range leaves the text
        // untouched and fails the test.
        ASSERT_LE(e.start, e.end);
        ASSERT_LE(e.end, text.size());
        text.replace(e.start, e.end - e.start, e.text);
        ++edits;
        largest = std::max(largest, e.text.size());
    }
    // Applies edits until the mirror has nothing left to do.
    void CatchUp(BoxMirror& mirror, const ConsoleDocument& doc) {
        // The guard makes a mirror that never stops producing edits fail instead of hanging the
        // test.
        for (int guard = 0; guard < 100000; ++guard) {
            auto e = mirror.Next(doc);
            if (!e) return;
            Apply(*e);
        }
        FAIL() << "the mirror never caught up";
    }
};

// Uses the text's length in code units as the line's size, which for ASCII text is its byte count.
ConsoleLine Line(const std::u16string& text) { return {text, text.size()}; }

// Letters cycle by i mod 26, so line texts repeat.
std::u16string Numbered(int i) { return u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"\r\n"; }

}  // namespace

TEST(ConsoleDocument, KeepsTheHeadAndTheNewestLinesWithAMarkerBetween) {
    ConsoleDocument doc(16, 16);
    doc.SetLogPath(u"C:\\app\\logs\\x-ts.log");
    for (const char16_t* l : {u"head1\r\n", u"head2\r\n", u"a23456\r\n", u"b23456\r\n", u"c23456\r\n"})
        doc.AddLine(Line(l));
    doc.SetCurrent(u"frame=9");
    // 14 bytes of head; a23456 would cross 16, so the tail starts there and keeps 16 bytes: b and c.
    EXPECT_EQ(doc.Render(), u"head1\r\nhead2\r\n……（此处省略 0 KB，完整输出见 C:\\app\\logs\\x-ts.log）……\r\n"
                            u"b23456\r\nc23456\r\nframe=9");
    doc.SetLogLost();
    // The dropped size is shown in whole KB rounded down: 5000 bytes is 4 KB, and the 8 bytes
    // above show as 0 KB; once the log is lost, the marker stops naming the path.
    EXPECT_EQ(doc.Marker(5000), u"……（此处省略 4 KB，完整输出未能保存）……\r\n");
    EXPECT_EQ(doc.Marker(0), u"");
}

// Each note ends with its own line end, and a line left without one gets a line end before the
// note.
TEST(ConsoleDocument, ANoteHasALineOfItsOwn) {
    ConsoleDocument doc(1000, 1000);
    doc.AddLine({u"output\r\n", 8});
    doc.AddNote(u"note 1");
    doc.AddLine({u"C:\\ffmpeg>", 11});  // the prompt the output ends with, finished without a line end
    doc.AddNote(u"note 2");
    EXPECT_EQ(doc.Render(), u"output\r\nnote 1\r\nC:\\ffmpeg>\r\nnote 2\r\n");
}

// The 4-byte head takes abcd and ends in mid-line, the tail keeps only gh, and ef is dropped; with
// no log path set, the marker uses the lost-log wording.
TEST(ConsoleDocument, TheMarkerStartsOnItsOwnLineAfterAHeadCutInMidLine) {
    ConsoleDocument doc(4, 4);
    doc.AddLine({u"abcd", 4});
    doc.AddLine({u"ef\r\n", 4});
    doc.AddLine({u"gh\r\n", 4});
    EXPECT_EQ(doc.Render(), u"abcd\r\n……（此处省略 0 KB，完整输出未能保存）……\r\ngh\r\n");
}

TEST(BoxMirror, BringsTheBoxToTheDocumentInSlices) {
    struct Case {
        const char* name;
        size_t head, tail, slice;
        int lines;
        int catchUpEvery;  // the box catches up after every n lines
    } cases[] = {
        {"all fits", 1000, 1000, 100, 20, 1},
        {"head only", 64, 1 << 20, 16, 8, 3},
        {"tail drops shown lines", 16, 32, 1000, 60, 1},
        {"flood faster than the box", 16, 64, 24, 500, 200},
        {"one catch-up at the end", 32, 64, 16, 300, 100000},
    };
    for (const Case& c : cases) {
        ConsoleDocument doc(c.head, c.tail);
        BoxMirror mirror(c.slice);
        Box box;
        for (int i = 0; i < c.lines; ++i) {
            doc.AddLine(Line(Numbered(i)));
            doc.SetCurrent(u"frame=" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
            // Catching up only every n lines lets many lines enter and leave the tail in between,
            // as with 500 lines caught up every 200.
            if ((i + 1) % c.catchUpEvery == 0) box.CatchUp(mirror, doc);
        }
        box.CatchUp(mirror, doc);
        EXPECT_EQ(box.text, doc.Render()) << c.name;
        EXPECT_LE(box.largest, c.slice + 200) << c.name;  // a slice, the marker and the current line
    }
}

TEST(BoxMirror, ShowsTheLastLineInOneEditAfterAFlood) {
    ConsoleDocument doc(64, 4096);
    BoxMirror mirror(256);
    Box box;
    for (int i = 0; i < 5000; ++i) doc.AddLine(Line(u"flood line " + Numbered(i)));
    doc.AddLine(Line(u"the last line\r\n"));
    for (int i = 0; i < 2; ++i) box.Apply(*mirror.Next(doc));  // a slice of the head, then the newest lines
    EXPECT_EQ(box.text.substr(box.text.size() - 15), u"the last line\r\n");
    box.CatchUp(mirror, doc);
    EXPECT_EQ(box.text, doc.Render());
}

TEST(BoxMirror, ReplacesTheProgressLineInPlace) {
    ConsoleDocument doc(1000, 1000);
    BoxMirror mirror(1000);
    Box box;
    doc.AddLine(Line(u"header\r\n"));
    // Only the current line changes, so each catch-up must keep the header and give exactly the
    // new frame text.
    for (int i = 0; i < 100; ++i) {
        doc.SetCurrent(u"frame=" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
        box.CatchUp(mirror, doc);
        EXPECT_EQ(box.text, doc.Render());
    }
    EXPECT_EQ(box.text, u"header\r\nframe=9");
}

// ffmpeg's last progress report ends with a line end and more lines follow it; whenever the window is looked
// at, the box shows the output as it was at some moment, never an old report below the lines after it.
TEST(BoxMirror, NeverShowsAnOldProgressReportBelowNewerLines) {
    struct Case {
        const char* name;
        size_t head, slice;
    } cases[] = {
        {"all in the head, small slices", 1000, 8},
        {"all in the head, one slice", 1000, 1000},
        {"the report ends the head", 20, 8},
    };
    // In the third case, the 20-byte head holds Input #0 (10) and frame=2 (9), so video:100kB
    // crosses it and the head ends at the old report.
    for (const Case& c : cases) {
        ConsoleDocument doc(c.head, 1000);
        BoxMirror mirror(c.slice);
        Box box;
        doc.AddLine(Line(u"Input #0\r\n"));
        doc.SetCurrent(u"frame=1");
        box.CatchUp(mirror, doc);
        doc.AddLine(Line(u"frame=2\r\n"));
        doc.AddLine(Line(u"video:100kB\r\n"));
        doc.SetCurrent(u"C:\\>");
        std::u16string render = doc.Render();
        while (auto e = mirror.Next(doc)) {
            box.Apply(*e);
            // Each intermediate box text must be a prefix of the final render, so at no step does
            // stale text sit where the render has other text.
            EXPECT_EQ(render.compare(0, box.text.size(), box.text), 0) << c.name;
        }
        EXPECT_EQ(box.text, render) << c.name;
    }
}

TEST(BoxMirror, TheMarkerFollowsALostLog) {
    ConsoleDocument doc(8, 8);
    doc.SetLogPath(u"L");
    BoxMirror mirror(100);
    Box box;
    for (int i = 0; i < 10; ++i) doc.AddLine(Line(Numbered(i)));
    box.CatchUp(mirror, doc);
    // Ten 8-byte lines overflow the 8-byte head and tail, so the box already shows a marker naming
    // L, which the mirror must now rewrite.
    doc.SetLogLost();
    box.CatchUp(mirror, doc);
    EXPECT_EQ(box.text, doc.Render());
    EXPECT_NE(box.text.find(u"完整输出未能保存"), std::u16string::npos);
}

// Whatever the reads and whenever the box catches up, it ends up showing what one read of the whole stream
// gives.
TEST(ConsoleProperty, TheShownTextDoesNotDependOnHowTheOutputArrives) {
    // Pieces include CR and LF alone and paired, multi-byte UTF-8 and lone non-ASCII bytes, so
    // cuts can fall inside a character or between CR and LF.
    const std::string pieces[] = {"a", "Z", " ", "\r", "\n", "\r\n", u8"视", u8"频", "\xF0\x9F\x98\x80", "\xB2\xE2",
                                  "\xCA\xD4", "\xB2", "\xE8", "\x80", "\xFF", "time=00:00:01.00"};
    std::mt19937 random(20261212);
    for (int round = 0; round < 300; ++round) {
        std::string stream;
        int n = std::uniform_int_distribution<int>(0, 400)(random);
        for (int i = 0; i < n; ++i) stream += pieces[random() % std::size(pieces)];
        size_t head = std::uniform_int_distribution<size_t>(0, 64)(random);
        size_t tail = std::uniform_int_distribution<size_t>(1, 256)(random);
        size_t slice = std::uniform_int_distribution<size_t>(8, 64)(random);

        auto show = [&](const std::vector<size_t>& cuts, bool catchUpOften) {
            LineSplitter splitter(Oem936(), head);
            ConsoleDocument doc(head, tail);
            BoxMirror mirror(slice);
            Box box;
            size_t at = 0;
            for (size_t cut : cuts) {
                std::vector<ConsoleLine> lines;
                splitter.Feed(std::string_view(stream).substr(at, cut - at), lines);
                for (auto& l : lines) doc.AddLine(std::move(l));
                doc.SetCurrent(splitter.Current());
                // At most one edit per piece, applied at random, keeps the box lagging behind the
                // document.
                if (catchUpOften && random() % 2) {
                    if (auto e = mirror.Next(doc)) box.Apply(*e);
                }
                at = cut;
            }
            std::vector<ConsoleLine> lines;
            splitter.Finish(lines);
            for (auto& l : lines) doc.AddLine(std::move(l));
            doc.SetCurrent(splitter.Current());
            box.CatchUp(mirror, doc);
            EXPECT_EQ(box.text, doc.Render());
            return box.text;
        };
        std::vector<size_t> cuts;
        // Each position is a cut with a chance of 1 in 7, and the stream's end is always the last
        // cut.
        for (size_t i = 1; i < stream.size(); ++i)
            if (random() % 7 == 0) cuts.push_back(i);
        cuts.push_back(stream.size());
        // The same stream read in one piece with no catch-up in between must give the same text.
        ASSERT_EQ(show(cuts, true), show({stream.size()}, false)) << "round " << round;
    }
}
