// The circuit file's reader and writer without Qt: what it takes, what it
// refuses and why, its values, and its bounded reading of files.
#include "CircuitFile.h"
#include "UnitCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using CircuitFile::Problem;
using CircuitFile::Refusal;

// A whole file with one line replaced or added: `line` replaces the line
// that starts with its key (up to '='), or is added under `section` when no
// line has that key.
std::string Whole() { return CircuitFile::Write(CircuitFile::Defaults()); }

// Whole() puts every key in the written file, so replacing a key's line gives a whole file that
// differs in that one value.
std::string WithLine(const std::string& key, const std::string& line) {
    std::string text = Whole();
    // The leading newline ties the match to the start of a line, so for key "R6" the line
    // "R26=..." is not taken, and a key on the very first line of the text is not found.
    const std::size_t at = text.find("\n" + key + "=");
    // With no such key, the line goes after the last line of the written file, and so under
    // whatever section the writer put last.
    if (at == std::string::npos) return text + line + "\n";
    const std::size_t end = text.find('\n', at + 1);
    // This keeps the newline before the old line and everything from the newline after it, so the
    // new line takes exactly the old one's place.
    return text.substr(0, at + 1) + line + text.substr(end);
}

// The default texts must parse back unchanged and check into a default UserCircuit::Circuit with
// the range from 10 to 40000, so a fresh program's settings survive a save and a load.
TEST(CircuitFileText, TheDefaultsGoThroughTheWriterUnchanged) {
    const CircuitFile::Parsed p = CircuitFile::Parse(Whole());
    ASSERT_FALSE(p.problem);
    EXPECT_EQ(p.texts, CircuitFile::Defaults());
    const CircuitFile::Checked c = CircuitFile::Check(p.texts);
    ASSERT_FALSE(c.problem);
    EXPECT_EQ(c.values.circuit, UserCircuit::Circuit{});
    EXPECT_EQ(c.values.from, 10);
    EXPECT_EQ(c.values.to, 40000);
}

// Each text is tried at the start, at the end and alone, so quoting and escaping in the writer
// must undo exactly in the reader.
TEST(CircuitFileText, AnyTextComesBackAsItWasWritten) {
    // The characters QSettings quotes or escapes, at the ends and inside.
    const std::string texts[] = {"4k7",  "0,1u",   " 4k7",   "4k7 ",   "a;b",      "a=b",       "q\"q", "back\\",
                                 "t\tb", "n\nl",   "@at",    "@@two",  "\xc2\xb5", "x\x01" "9", "",     "#h",
                                 ";s",   "[b]",    "a,b,c",  "\x1f" "a", "\"", "  ",       "\\x41", "e\xce\xa9"};
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        CircuitFile::Texts in = CircuitFile::Defaults();
        // C2 only carries the text here: Check is never called, so texts that are no number at all
        // are fine.
        in.text[CircuitFile::C2] = t;
        const CircuitFile::Parsed p = CircuitFile::Parse(CircuitFile::Write(in));
        ASSERT_FALSE(p.problem) << CircuitFile::Write(in);
        EXPECT_EQ(p.texts.text[CircuitFile::C2], t);
    }
}

// The file mixes what hand editing brings: a UTF-8 byte order mark, CRLF line ends, spaces around
// '=', a trailing ';' comment, a quoted value, a decimal comma, a \x31 escape, sections opened
// twice with different keys, and a last line without a newline. Traced: "\x31k" reads as "1k",
// giving R26 = 1000; bass=4.5 gives 45 hundredths; mid=5 gives 50; to=2e4 gives 20000.
TEST(CircuitFileText, WhatAUserWritesByHandIsRead) {
    const std::string text = "\xef\xbb\xbf; my amp\r\n[range]\r\n  to = 2e4 ; upper\r\nfrom=20\r\n"
                             "[tonestack]\nversion=1\n[circuit]\nR6 = \"4k7\"\nR21=1meg\nC2=0,1u\nC3=0.1u\nC4=47n\n"
                             "treble-pot=250k\nbass-pot=1M\nmid-pot=25k\nR26=\\x31k\nswitch=closed\n"
                             "[settings]\ntreble=0\nbass=4.5\n[circuit]\n[settings]\nmid=5";
    const CircuitFile::Parsed p = CircuitFile::Parse(text);
    // The streamed message is only evaluated when the assertion fails, so p.problem is set
    // whenever it is dereferenced.
    ASSERT_FALSE(p.problem) << p.problem->what << " line " << p.problem->line;
    const CircuitFile::Checked c = CircuitFile::Check(p.texts);
    ASSERT_FALSE(c.problem);
    EXPECT_EQ(p.texts.text[CircuitFile::R6], "4k7");
    EXPECT_EQ(p.texts.text[CircuitFile::C2], "0,1u");
    EXPECT_EQ(c.values.circuit.R6, 4700);
    EXPECT_EQ(c.values.circuit.C2, 0.1e-6L);
    EXPECT_EQ(c.values.circuit.R26, 1000);
    EXPECT_TRUE(c.values.circuit.switchClosed);
    EXPECT_EQ(c.values.circuit.treblePc, 0);
    EXPECT_EQ(c.values.circuit.bassPc, 45);
    EXPECT_EQ(c.values.circuit.midPc, 50);
    EXPECT_EQ(c.values.from, 20);
    EXPECT_EQ(c.values.to, 20000);
}

TEST(CircuitFileText, BrokenFilesAreRefusedWithWhereAndWhy) {
    struct Case {
        const char* what;
        std::string text;
        Problem::What why;
        int line;
    };
    const std::string whole = Whole();
    // The first line appended after whole is numbered one past its newline count. Appending
    // "[circuit]\nR6=1k\n" therefore puts the section on lastLine and the key on lastLine + 1, as
    // the cases below expect.
    const int lastLine = 1 + static_cast<int>(std::count(whole.begin(), whole.end(), '\n'));
    const Case cases[] = {
        {"binary junk", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), Problem::NotText, 0},
        {"latin-1", "[tonestack]\nversion=1\n[circuit]\nR6=1\xb5\n", Problem::NotText, 0},
        {"a surrogate in UTF-8", "[circuit]\nR6=\xed\xa0\x80\n", Problem::NotText, 0},
        {"over the limit", whole + std::string(CircuitFile::MaxBytes, ';'), Problem::TooLarge, 0},
        {"version not a number", WithLine("version", "version=one"), Problem::BadVersion, 0},
        {"version 0", WithLine("version", "version=0"), Problem::BadVersion, 0},
        {"a later version", WithLine("version", "version=2"), Problem::NewerVersion, 0},
        {"a key twice", whole + "[circuit]\nR6=1k\n", Problem::Duplicate, lastLine + 1},
        {"the version twice", whole + "[tonestack]\nversion=1\n", Problem::Duplicate, lastLine + 1},
        {"an unknown key", whole + "[circuit]\nR7=1k\n", Problem::UnknownKey, lastLine + 1},
        // A file that gives only what differs is read as strictly as a whole one.
        {"a typo in a short file", "[circuit]\nR6=220k\nC22=1n\n", Problem::UnknownKey, 3},
        {"a key twice in a short file", "[settings]\nbass=4\nbass=5\n", Problem::Duplicate, 3},
        {"a bad version in a short file", "[tonestack]\nversion=x\n[circuit]\nR6=1k\n", Problem::BadVersion, 0},
        {"a later version in a short file", "[tonestack]\nversion=2\n", Problem::NewerVersion, 0},
        {"an unknown section in a short file", "[circuits]\nR6=1k\n", Problem::UnknownSection, 1},
        {"a line of nothing in a short file", "[circuit]\nR6 220k\n", Problem::BadLine, 2},
        {"a key of no section", "R6=1k\n" + whole, Problem::UnknownKey, 1},
        {"a key in lower case", whole + "[circuit]\nr6=1k\n", Problem::UnknownKey, lastLine + 1},
        {"an unknown section", whole + "[General]\n", Problem::UnknownSection, lastLine},
        {"no '='", whole + "R6\n", Problem::BadLine, lastLine},
        {"'#' comment", "# note\n" + whole, Problem::BadLine, 1},
        {"an open section", "[circuit\n" + whole, Problem::BadLine, 1},
        {"text after a section", "[circuit] x\n" + whole, Problem::BadLine, 1},
        {"an unterminated quote", WithLine("R6", "R6=\"100k"), Problem::BadLine, 5},
        {"text after a quote", WithLine("R6", "R6=\"100\"k"), Problem::BadLine, 5},
        {"a quote inside", WithLine("R6", "R6=10\"0\"k"), Problem::BadLine, 5},
        {"an unknown escape", WithLine("R6", "R6=1\\q"), Problem::BadLine, 5},
        {"a line continued", WithLine("R6", "R6=100k\\"), Problem::BadLine, 5},
        {"an escape past 16 bits", WithLine("R6", "R6=\\x10041"), Problem::BadLine, 5},
        {"a typed QSettings value", WithLine("R6", "R6=@Variant(abc)"), Problem::BadLine, 5},
        {"a key with a slash", whole + "[circuit]\nR6/x=1\n", Problem::BadLine, lastLine + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CircuitFile::Parsed p = CircuitFile::Parse(c.text);
        // Every case must be refused by Parse alone; none of them gets as far as Check.
        ASSERT_TRUE(p.problem);
        EXPECT_EQ(p.problem->what, c.why);
        EXPECT_EQ(p.problem->line, c.line);
    }
}

// Each case changes one field of the defaults, so any refusal comes from that value alone, except
// for To=5, which is refused at From because the default From of 10 is then above it. The cases
// show the rules per kind: a resistor may be 0 but not negative, a capacitor must be above 0, a
// setting must be a tenth-step between 0 and 10 ("-0" is taken), and LoadR takes "none" in any
// case, spaced, in other words or as '∞', and also when empty, while an empty LoadC or taper is
// refused.
TEST(CircuitFileValues, ValuesTheBoxesWouldRefuseAreRefusedByField) {
    struct Case {
        CircuitFile::Field field;
        std::string text;
        CircuitFile::Field refused;
        Refusal why;
    };
    const Case cases[] = {
        {CircuitFile::R6, "abc", CircuitFile::R6, Refusal::Syntax},
        {CircuitFile::R6, "22 n", CircuitFile::R6, Refusal::Syntax},
        {CircuitFile::R6, "1.5,5", CircuitFile::R6, Refusal::Syntax},
        {CircuitFile::R6, "-1k", CircuitFile::R6, Refusal::Negative},
        {CircuitFile::R26, "1e309", CircuitFile::R26, Refusal::Range},
        {CircuitFile::C3, "0", CircuitFile::C3, Refusal::NotPositive},
        {CircuitFile::C4, "-47n", CircuitFile::C4, Refusal::NotPositive},
        {CircuitFile::C2, "1e-320", CircuitFile::C2, Refusal::Range},
        {CircuitFile::MidPot, "-0.1", CircuitFile::MidPot, Refusal::Negative},
        {CircuitFile::Switch, "shut", CircuitFile::Switch, Refusal::Syntax},
        {CircuitFile::Switch, "Closed", CircuitFile::Switch, Refusal::Syntax},
        {CircuitFile::Bass, "11", CircuitFile::Bass, Refusal::NotSetting},
        {CircuitFile::Bass, "4.55", CircuitFile::Bass, Refusal::NotSetting},
        {CircuitFile::Mid, "-0", CircuitFile::Mid, Refusal::None},
        {CircuitFile::Treble, "ten", CircuitFile::Treble, Refusal::Syntax},
        {CircuitFile::From, "0", CircuitFile::From, Refusal::NotPositive},
        {CircuitFile::To, "5", CircuitFile::From, Refusal::Bounds},
        {CircuitFile::To, "1e400", CircuitFile::To, Refusal::Range},
        {CircuitFile::SourceR, "-1k", CircuitFile::SourceR, Refusal::Negative},
        {CircuitFile::SourceR, "38 k", CircuitFile::SourceR, Refusal::Syntax},
        {CircuitFile::SourceR, "1e309", CircuitFile::SourceR, Refusal::Range},
        {CircuitFile::SourceR, "0", CircuitFile::SourceR, Refusal::None},
        {CircuitFile::LoadR, "0", CircuitFile::LoadR, Refusal::NotPositive},
        {CircuitFile::LoadR, "-1M", CircuitFile::LoadR, Refusal::NotPositive},
        {CircuitFile::LoadR, "infini", CircuitFile::LoadR, Refusal::Syntax},
        {CircuitFile::LoadR, "none none", CircuitFile::LoadR, Refusal::Syntax},
        {CircuitFile::LoadR, "1e-400", CircuitFile::LoadR, Refusal::Range},
        {CircuitFile::LoadR, " NONE ", CircuitFile::LoadR, Refusal::None},
        {CircuitFile::LoadR, "Aucune", CircuitFile::LoadR, Refusal::None},
        {CircuitFile::LoadR, "\xe2\x88\x9e", CircuitFile::LoadR, Refusal::None},
        {CircuitFile::LoadR, "", CircuitFile::LoadR, Refusal::None},
        {CircuitFile::LoadC, "-220p", CircuitFile::LoadC, Refusal::Negative},
        {CircuitFile::LoadC, "220 p", CircuitFile::LoadC, Refusal::Syntax},
        {CircuitFile::LoadC, "", CircuitFile::LoadC, Refusal::Syntax},
        {CircuitFile::LoadC, "0", CircuitFile::LoadC, Refusal::None},
        {CircuitFile::TrebleTaper, "log", CircuitFile::TrebleTaper, Refusal::Syntax},
        {CircuitFile::BassTaper, "LOG20", CircuitFile::BassTaper, Refusal::Syntax},
        {CircuitFile::BassTaper, "log 20 %", CircuitFile::BassTaper, Refusal::Syntax},
        {CircuitFile::MidTaper, "", CircuitFile::MidTaper, Refusal::Syntax},
        {CircuitFile::MidTaper, "3", CircuitFile::MidTaper, Refusal::Syntax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CircuitFile::Texts t = CircuitFile::Defaults();
        t.text[c.field] = c.text;
        const CircuitFile::Checked checked = CircuitFile::Check(t);
        // Refusal::None marks a text that must be taken, with no field or reason to compare.
        if (c.why == Refusal::None) {
            EXPECT_FALSE(checked.problem);
            continue;
        }
        // ASSERT rather than EXPECT, because the next lines dereference the problem.
        ASSERT_TRUE(checked.problem);
        EXPECT_EQ(checked.problem->field, c.refused);
        EXPECT_EQ(checked.problem->why, c.why);
    }
    // The pair the closed switch joins.
    CircuitFile::Texts t = CircuitFile::Defaults();
    // With the switch closed, R6 and R21 at 0 together are refused as BothZero; opening the switch
    // with the same values clears the refusal.
    t.text[CircuitFile::Switch] = "closed";
    t.text[CircuitFile::R6] = "0";
    t.text[CircuitFile::R21] = "0";
    ASSERT_TRUE(CircuitFile::Check(t).problem);
    EXPECT_EQ(CircuitFile::Check(t).problem->why, Refusal::BothZero);
    t.text[CircuitFile::Switch] = "open";
    EXPECT_FALSE(CircuitFile::Check(t).problem) << "R21 alone at 0 is only refused in parallel";
}

// A value's unit must be its own kind's: 47kΩ for a capacitor is refused by
// field, and a unit of the right kind reads as the bare number would.
TEST(CircuitFileValues, AUnitOfAnotherKindIsRefused) {
    // Each UnitCases case gives a field, a text with a unit, and either the bare number it must
    // equal or none when the unit is of another kind and must be refused as WrongUnit.
    for (const UnitCases::Case& c : UnitCases::cases) {
        const std::string key(CircuitFile::Keys()[c.field].name);
        SCOPED_TRACE(key + "=" + c.text);
        const CircuitFile::Parsed parsed =
            CircuitFile::Parse(WithLine(key, key + "=" + CircuitFile::QuoteValue(c.text)));
        ASSERT_FALSE(parsed.problem);
        ASSERT_EQ(parsed.texts.text[c.field], c.text);
        const CircuitFile::Checked checked = CircuitFile::Check(parsed.texts);
        if (!c.bare) {
            ASSERT_TRUE(checked.problem);
            EXPECT_EQ(checked.problem->field, c.field);
            EXPECT_EQ(checked.problem->why, Refusal::WrongUnit);
            continue;
        }
        // The streamed message reads checked.problem only when the assertion fails, which is when
        // a problem is set.
        ASSERT_FALSE(checked.problem) << "refused as " << static_cast<int>(checked.problem->why);
        // Copying the parsed texts keeps every other field the same, so any difference in the
        // values can only come from the unit.
        CircuitFile::Texts bare = parsed.texts;
        bare.text[c.field] = c.bare;
        const CircuitFile::Checked expected = CircuitFile::Check(bare);
        ASSERT_FALSE(expected.problem);
        EXPECT_EQ(checked.values.circuit, expected.values.circuit);
        EXPECT_EQ(checked.values.from, expected.values.from);
        EXPECT_EQ(checked.values.to, expected.values.to);
    }
}

// The source, the load and the laws: each key away from its default goes
// through the writer and comes back as the same text and the same circuit.
TEST(CircuitFileValues, TheStageAndTheLawsGoThroughTheFile) {
    using Controls::Taper;
    using UserCircuit::Circuit;
    // Each case gives a text for one key and a function that sets the matching member of a default
    // Circuit. Captureless lambdas convert to these plain function pointers.
    struct Case {
        CircuitFile::Field field;
        std::string text;
        void (*expected)(Circuit&);
    };
    const Case cases[] = {
        {CircuitFile::SourceR, "38k", [](Circuit& c) { c.sourceR = 38000; }},
        {CircuitFile::SourceR, "62,5k", [](Circuit& c) { c.sourceR = 62500; }},
        {CircuitFile::LoadR, "1M", [](Circuit& c) { c.loadR = 1e6L; }},
        {CircuitFile::LoadR, "4k7", [](Circuit& c) { c.loadR = 4700; }},
        {CircuitFile::LoadC, "220p", [](Circuit& c) { c.loadC = 220e-12L; }},
        {CircuitFile::LoadC, "0,5n", [](Circuit& c) { c.loadC = 0.5e-9L; }},
        {CircuitFile::TrebleTaper, "log10", [](Circuit& c) { c.trebleTaper = Taper::log10; }},
        {CircuitFile::TrebleTaper, "revlog", [](Circuit& c) { c.trebleTaper = Taper::revlog; }},
        {CircuitFile::BassTaper, "lin", [](Circuit& c) { c.bassTaper = Taper::lin; }},
        {CircuitFile::BassTaper, "log20", [](Circuit& c) { c.bassTaper = Taper::log20; }},
        {CircuitFile::MidTaper, "log15", [](Circuit& c) { c.midTaper = Taper::log15; }},
        {CircuitFile::MidTaper, " revlog ", [](Circuit& c) { c.midTaper = Taper::revlog; }},
    };
    // all gathers every case's text and allExpected every case's change, so where a field appears
    // twice the later case overwrites the earlier one.
    CircuitFile::Texts all = CircuitFile::Defaults();
    Circuit allExpected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CircuitFile::Texts t = CircuitFile::Defaults();
        t.text[c.field] = c.text;
        const std::string file = CircuitFile::Write(t);
        const std::string key(CircuitFile::Keys()[c.field].name);
        // A value away from its default must be written under its key, not left out.
        EXPECT_NE(file.find("\n" + key + "="), std::string::npos) << file;
        const CircuitFile::Parsed p = CircuitFile::Parse(file);
        ASSERT_FALSE(p.problem) << file;
        EXPECT_EQ(p.texts, t);
        const CircuitFile::Checked checked = CircuitFile::Check(p.texts);
        ASSERT_FALSE(checked.problem);
        Circuit expected;
        c.expected(expected);
        EXPECT_EQ(checked.values.circuit, expected);
        all.text[c.field] = c.text;
        c.expected(allExpected);
    }
    // All of them in one file, the last of each key standing.
    const CircuitFile::Parsed p = CircuitFile::Parse(CircuitFile::Write(all));
    ASSERT_FALSE(p.problem);
    const CircuitFile::Checked checked = CircuitFile::Check(p.texts);
    ASSERT_FALSE(checked.problem);
    EXPECT_EQ(checked.values.circuit, allExpected);
    // The last LoadR case sets 4k7, so a load must be set in the combined file.
    EXPECT_TRUE(checked.values.circuit.loadR);
    // The law's names are the command line's, each read back as its law.
    for (const Taper t : {Taper::lin, Taper::log10, Taper::log15, Taper::log20, Taper::revlog})
        EXPECT_EQ(CircuitFile::ReadTaper(CircuitFile::TaperText(t)), t) << CircuitFile::TaperText(t);
}

// A file as the first version of the writer wrote it, before the source, the
// load and the laws had keys: an ideal source, no load, the laws of old.
TEST(CircuitFileValues, AFileWithoutTheStageAndTheLawsHasTheirDefaults) {
    // The file has no source, load or taper keys. Its only values away from the defaults are
    // R6=4k7 and bass=4.5, as the expected texts below show.
    const std::string older = "[tonestack]\nversion=1\n\n[circuit]\nR6=4k7\nR21=100k\nC2=250p\nC3=100n\n"
                              "C4=47n\ntreble-pot=250k\nbass-pot=250k\nmid-pot=100k\nR26=15k\nswitch=open\n\n"
                              "[settings]\ntreble=10\nbass=4.5\nmid=10\n\n[range]\nfrom=10\nto=40000\n";
    const CircuitFile::Parsed p = CircuitFile::Parse(older);
    ASSERT_FALSE(p.problem) << p.problem->what;
    CircuitFile::Texts expected = CircuitFile::Defaults();
    expected.text[CircuitFile::R6] = "4k7";
    expected.text[CircuitFile::Bass] = "4.5";
    EXPECT_EQ(p.texts, expected);
    const CircuitFile::Checked checked = CircuitFile::Check(p.texts);
    ASSERT_FALSE(checked.problem);
    UserCircuit::Circuit c;
    c.R6 = 4700;
    c.bassPc = 45;
    EXPECT_EQ(checked.values.circuit, c);
    // Keys that are left out give a source resistance of 0, no load, and log10 for the bass law.
    EXPECT_EQ(checked.values.circuit.sourceR, 0);
    EXPECT_FALSE(checked.values.circuit.loadR);
    EXPECT_EQ(checked.values.circuit.bassTaper, Controls::Taper::log10);
}

// A file written by hand with only the values that differ: every key left out,
// the version included, is a fresh program's.
TEST(CircuitFileValues, AShortFileHasTheDefaultsForWhatItLeavesOut) {
    // Every case is a short file that must parse with no problem, giving the defaults with only
    // the listed fields replaced, and must then pass Check.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<CircuitFile::Field, std::string>> given; // the rest are the defaults
    };
    using namespace CircuitFile;
    const Case cases[] = {
        {"one resistor", "[circuit]\nR6=220k\n", {{R6, "220k"}}},
        {"one resistor, versioned", "[tonestack]\nversion=1\n[circuit]\nR6=220k\n", {{R6, "220k"}}},
        {"nothing at all", "", {}},
        {"a comment only", "; my amp\n", {}},
        {"the version only", "[tonestack]\nversion=1\n", {}},
        {"an empty section", "[circuit]\n", {}},
        {"a setting", "[settings]\nbass=4,5\n", {{Bass, "4,5"}}},
        {"the range's top", "[range]\nto=20000\n", {{To, "20000"}}},
        {"the switch", "[circuit]\nswitch=closed\n", {{Switch, "closed"}}},
        {"a law and a load", "[circuit]\nbass-taper=log20\nload-r=1M\n", {{BassTaper, "log20"}, {LoadR, "1M"}}},
        {"every section, in any order", "[range]\nfrom=20\n[settings]\nmid=0\n[circuit]\nC3=22n\n",
         {{From, "20"}, {Mid, "0"}, {C3, "22n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Parsed p = Parse(c.text);
        ASSERT_FALSE(p.problem) << p.problem->what << " line " << p.problem->line;
        Texts expected = Defaults();
        // Only the fields the file gives are replaced; every other field keeps its default text.
        for (const auto& [field, text] : c.given) expected.text[field] = text;
        EXPECT_EQ(p.texts, expected);
        EXPECT_FALSE(Check(p.texts).problem);
    }
    // The defaults are what a fresh program computes with.
    const Checked fresh = Check(Parse("").texts);
    ASSERT_FALSE(fresh.problem);
    EXPECT_EQ(fresh.values.circuit, UserCircuit::Circuit{});
    EXPECT_EQ(fresh.values.from, 10);
    EXPECT_EQ(fresh.values.to, 40000);
    // A value left in is checked as in a whole file.
    const Checked bad = Check(Parse("[circuit]\nC4=0\n").texts);
    ASSERT_TRUE(bad.problem);
    EXPECT_EQ(bad.problem->field, C4);
    EXPECT_EQ(bad.problem->why, Refusal::NotPositive);
}

// Every whole percentage from 0 to 100 must be written as a setting that reads back to the same
// percentage.
TEST(CircuitFileValues, SettingsAndRangesAreWrittenSoTheyReadBack) {
    for (int pc = 0; pc <= 100; ++pc) {
        const std::string text = CircuitFile::SettingText(pc);
        EXPECT_EQ(CircuitFile::ReadSetting(text), pc) << text;
    }
    // Frequencies must come back bit for bit, even 1/3 and values near the ends of the range, so
    // FrequencyText must write enough digits to be exact.
    for (const long double hz : {0.1L, 10.0L, 12.5L, 40000.0L, 1e-300L, 1.0L / 3, 1e300L}) {
        const std::string text = CircuitFile::FrequencyText(hz);
        const NumberText::Reading r = CircuitFile::ReadNumber(text);
        EXPECT_EQ(r.refusal, NumberText::Refusal::None) << text;
        EXPECT_EQ(r.value, hz) << text;
    }
    // Exactness still allows short forms: 0.1 is written as "0.1".
    EXPECT_EQ(CircuitFile::FrequencyText(0.1L), "0.1");
}

TEST(CircuitFileLoad, ReadsNoMoreThanTheLimit) {
    // The process id in the folder name keeps runs going at the same time from sharing files.
    const auto dir = std::filesystem::temp_directory_path() / ("circuit_file_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string exact = (dir / "exact.tonestack").string(), over = (dir / "over.tonestack").string();
    std::ofstream(exact) << std::string(CircuitFile::MaxBytes, ';');
    std::ofstream(over) << std::string(CircuitFile::MaxBytes + 1, ';');
    // A file of exactly MaxBytes is read whole; a file one byte longer is flagged as too large.
    const CircuitFile::Loaded a = CircuitFile::Load(exact), b = CircuitFile::Load(over);
    EXPECT_FALSE(a.tooLarge);
    EXPECT_EQ(a.bytes.size(), CircuitFile::MaxBytes);
    EXPECT_TRUE(b.tooLarge);
    // A device is not read at all, pipes taken or not: /dev/zero would never end.
    const auto start = std::chrono::steady_clock::now();
    // With either pipe policy, /dev/zero must come back as not regular with no bytes, and the two
    // loads must take under two seconds together.
    for (const CircuitFile::Pipes pipes : {CircuitFile::Pipes::Refused, CircuitFile::Pipes::Taken}) {
        const CircuitFile::Loaded zero = CircuitFile::Load("/dev/zero", pipes);
        EXPECT_TRUE(zero.notRegular);
        EXPECT_TRUE(zero.bytes.empty());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // A missing path and a folder both give a nonzero error.
    EXPECT_NE(CircuitFile::Load((dir / "absent").string()).error, 0);
    EXPECT_NE(CircuitFile::Load(dir.string()).error, 0) << "a folder is no file";
    std::filesystem::remove_all(dir);
}

// A named pipe with a writer: the test holds the writing end, and a reading
// end of its own until the reader under test has opened it (without one, what
// is written has nowhere to go).
class Fifo {
public:
    // The FIFO gets mode 0600; if it cannot be made, the case fails but the test goes on, and
    // later opens of the path fail.
    explicit Fifo(const std::filesystem::path& p) : path(p.string()) {
        if (::mkfifo(path.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo " << path;
    }
    // Both ends are closed before unlink, and the destructor runs at the end of each loop pass, so
    // every case starts with a fresh pipe.
    ~Fifo() {
        CloseReader();
        if (writer >= 0) ::close(writer);
        ::unlink(path.c_str());
    }
    // A write-only open with O_NONBLOCK fails while no reader has the FIFO open, so the test's own
    // reader is opened first.
    bool OpenWriter() {
        reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // Blocking from here: the endless writer waits on a full pipe.
        if (writer >= 0) ::fcntl(writer, F_SETFL, 0);
        return reader >= 0 && writer >= 0;
    }
    // Setting the descriptor to -1 stops the destructor from closing it a second time.
    void CloseWriter() {
        if (writer >= 0) ::close(writer);
        writer = -1;
    }
    // Closing the test's own reader leaves the reader under test as the only one, or none, which
    // is what lets a blocked writer fail.
    void CloseReader() {
        if (reader >= 0) ::close(reader);
        reader = -1;
    }
    const std::string path;
    // -1 marks an end that is not open; OpenWriter sets both, and the Close methods and the
    // destructor put them back to -1.
    int reader = -1, writer = -1;
};

// The windows take regular files only; the command line takes a pipe too, as
// far as the limits let it: its end within the time limit, MaxBytes at most.
// Nothing here may wait on the pipe: each case is timed, and a reader stuck on
// it is let go by a guard that opens and closes a writer, failing the case
// rather than the whole run.
TEST(CircuitFileLoad, PipesAreRefusedOrReadWithinTheLimits) {
    // With SIGPIPE ignored, a write to a pipe with no reader fails with EPIPE instead of ending
    // the test process.
    std::signal(SIGPIPE, SIG_IGN); // the endless writer sees the reader go
    const auto dir = std::filesystem::temp_directory_path() / ("circuit_fifo_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string text = CircuitFile::Write(CircuitFile::Defaults());
    // None opens no ends; Text writes a whole file and closes its end; Silent keeps a writer open
    // and writes nothing; Endless writes until stopped or refused.
    enum Writer { None, Text, Silent, Endless };
    struct Case {
        const char* what;
        CircuitFile::Pipes pipes;
        Writer writer;
        // What comes out.
        bool notRegular, timedOut, tooLarge;
        std::size_t bytes;
        int seconds; // at most
    };
    using P = CircuitFile::Pipes;
    // Every case expects pipe set and no error. Refused gives notRegular with no bytes whatever
    // the writer does. Taken with no writer gives 0 bytes without timing out, a silent writer
    // times out after PipeTimeLimitMs, and an endless writer is cut one byte past MaxBytes and
    // flagged as too large.
    const Case cases[] = {
        {"no writer, windows", P::Refused, None, true, false, false, 0, 1},
        {"no writer, command line", P::Taken, None, false, false, false, 0, 1},
        {"a file written in, windows", P::Refused, Text, true, false, false, 0, 1},
        {"a file written in, command line", P::Taken, Text, false, false, false, text.size(), 1},
        {"a silent writer", P::Taken, Silent, false, true, false, 0, CircuitFile::PipeTimeLimitMs / 1000 + 2},
        {"an endless writer", P::Taken, Endless, false, false, true, CircuitFile::MaxBytes + 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fifo fifo(dir / "circuit.tonestack");
        std::atomic<bool> stop = false;
        std::thread feeder;
        if (c.writer != None) {
            ASSERT_TRUE(fifo.OpenWriter());
            if (c.writer == Text) {
                ASSERT_EQ(::write(fifo.writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
                fifo.CloseWriter();
            } else if (c.writer == Endless) {
                // The feeder writes 4096-byte blocks until stop is set or a write fails, which
                // happens with EPIPE once every reader is gone.
                feeder = std::thread([&fifo, &stop] {
                    const std::string block(4096, ';');
                    while (!stop && ::write(fifo.writer, block.data(), block.size()) > 0) {
                    }
                });
            }
        }
        std::atomic<bool> done = false, guarded = false;
        // The guard waits five seconds past the case's limit. If Load has still not returned, it
        // opens and closes a writer: that frees a reader blocked in open and gives it end of file,
        // so the case fails instead of hanging. With no reader at all the open simply fails.
        std::thread guard([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(c.seconds + 5);
            while (!done && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (done) return;
            guarded = true;
            const int w = ::open(fifo.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (w >= 0) ::close(w);
        });
        const auto start = std::chrono::steady_clock::now();
        const CircuitFile::Loaded l = CircuitFile::Load(fifo.path, c.pipes);
        const auto took = std::chrono::steady_clock::now() - start;
        // done must be set before the join, or the guard would sleep through its whole wait.
        done = true;
        guard.join();
        // The readers gone, a writer blocked on the full pipe gets EPIPE.
        fifo.CloseReader();
        stop = true;
        if (feeder.joinable()) feeder.join();
        EXPECT_FALSE(guarded) << "the reader waited on the pipe";
        EXPECT_LT(took, std::chrono::seconds(c.seconds));
        EXPECT_EQ(l.error, 0);
        // The flags below tell each case apart; pipe is expected in all of them.
        EXPECT_TRUE(l.pipe);
        EXPECT_EQ(l.notRegular, c.notRegular);
        EXPECT_EQ(l.timedOut, c.timedOut);
        EXPECT_EQ(l.tooLarge, c.tooLarge);
        EXPECT_EQ(l.bytes.size(), c.bytes);
        // Only a pipe that was read must return the written file byte for byte.
        if (c.writer == Text && !c.notRegular) {
            EXPECT_EQ(l.bytes, text);
        }
        if (c.writer == Silent) {
            // A silent writer must be waited on for the full time limit, neither more than the
            // case's bound nor less than the limit.
            EXPECT_GE(took, std::chrono::milliseconds(CircuitFile::PipeTimeLimitMs));
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
