// Damaged, contradictory, replaced and hostile result files: the reader refuses them or
// keeps answering from the file it opened, and says which entry is at fault.
#include <gtest/gtest.h>
#include <qle/resultfile/scenarioresultreader.hpp>
#include <qle/utilities/npyheader.hpp>
#include <qle/utilities/zipreader.hpp>
#include <sg/evolver/evolverfactory.hpp>

#include "resultfilesupport.hpp"
#include "testsupport.hpp"
#include <cstdio>
#include <fstream>
#include <zlib.h>

using namespace QuantLib;
using namespace kestrova_resultfiles;
using kestrova_test::errorOf;

namespace {

    bool contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    // zlib CRC-32 of a whole string, used to build a local header by hand.
    std::uint32_t crcOf(const std::string& bytes) {
        return std::uint32_t(
            crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
    }

    // Throws when no entry has the name, so a test stops with that name rather than holding a
    // dangling reference.
    const npz::Entry& entryNamed(const std::vector<npz::Entry>& entries, const std::string& name) {
        for (const npz::Entry& e : entries)
            if (e.name == name)
                return e;
        throw std::runtime_error("no entry " + name);
    }

    std::vector<npz::Entry> entriesOf(const std::string& file) {
        npz::InputFile f(file);
        return npz::readDirectory(f);
    }

    // A template-only file whose grid has the given times and dates.
    void writeGrid(const std::string& file, const std::vector<Time>& times,
                   const std::vector<Date>& dates) {
        ScenarioRandomInfo rsg;
        // Times and dates are passed separately, so a test can give dates that contradict the
        // times.
        ScenarioResultWriter w(file, {{"m", "t", "", ""}}, rsg,
                               TimeGrid(times.begin(), times.end()), dates, false, "", {});
        w.write_template();
    }
} // namespace

// Each record entry is checked against its CRC-32 at open. A flipped byte three bytes before the
// end of any one of them must fail construction, and the message must name that entry and CRC-32.
// verify() on the intact file must not throw.
TEST_F(ResultFileTest, EveryRecordEntryIsCheckedAgainstItsCrcAtOpen) {
    const std::string good = path("good.npz"), bad = path("bad.npz");
    writeFile(good, Layout());
    const std::string bytes = readAll(good);
    const std::vector<npz::Entry> entries = entriesOf(good);
    ScenarioResultReader(good).verify();

    // One flipped byte in the values of each record entry (past its NPY header).
    for (const char* name : {"gen_info", "timegrid", "models", "average_data", "analytic_data",
                             "correlation", "correlation_chol", "input_json"}) {
        const npz::Entry& e = entryNamed(entries, name);
        std::string b = bytes;
        b[std::size_t(e.contentsOffset + e.contentsLength - 3)] ^= 0x10;
        writeBytes(bad, b);
        const std::string msg = errorOf([&] { ScenarioResultReader r(bad); });
        EXPECT_TRUE(contains(msg, "entry '" + std::string(name) + ".npy'") &&
                    contains(msg, "CRC-32"))
            << name << ": " << msg;
    }
}

// data.npy is not checked at open. Partial reads return whatever bytes are stored, and only
// verify() or a read covering the whole entry compares its CRC.
TEST_F(ResultFileTest, PathsAreCheckedByVerifyAndByEveryWholeRead) {
    const std::string good = path("good.npz"), bad = path("bad.npz");
    writeFile(good, Layout());
    const std::string bytes = readAll(good);
    const npz::Entry data = entryNamed(entriesOf(good), "data");
    // The header length is contentsLength minus 100*3*61*8 value bytes. Adding (7*3 + 2)*61*8
    // reaches scenario 7, column 2, point 0, and the XOR flips one bit in the seventh byte of that
    // double, changing its value.
    const std::size_t at = std::size_t(data.contentsLength - 100 * 3 * 61 * 8 +
                                       data.contentsOffset + (7 * 3 + 2) * 61 * 8);
    std::string b = bytes;
    b[at + 6] ^= 0x01;
    writeBytes(bad, b);

    // A partial read serves what the file holds: that is what verify() is for.
    ScenarioResultReader r(bad);
    EXPECT_NE(r.multiPath(7)[2][0], value(7, 2, 0));
    EXPECT_EQ(r.multiPath(8)[2][0], value(8, 2, 0));
    const std::string msg = errorOf([&] { r.verify(); });
    EXPECT_TRUE(contains(msg, "entry 'data.npy'") && contains(msg, "CRC-32")) << msg;

    // A single-scenario file: reading that scenario reads every path, and checks them.
    Layout one;
    one.sims = 1;
    writeFile(good, one);
    std::string single = readAll(good);
    const npz::Entry d1 = entryNamed(entriesOf(good), "data");
    single[std::size_t(d1.contentsOffset + d1.contentsLength - 5)] ^= 0x01;
    writeBytes(bad, single);
    ScenarioResultReader r1(bad);
    const std::string whole = errorOf([&] { r1.multiPath(0); });
    EXPECT_TRUE(contains(whole, "entry 'data.npy'") && contains(whole, "CRC-32")) << whole;
    // Restoring the intact single-scenario bytes shows the same read succeeds once the CRC
    // matches.
    writeBytes(bad, readAll(good));
    EXPECT_EQ(ScenarioResultReader(bad).multiPath(0)[1][4], value(0, 1, 4));
}

// Entries are found through the central directory, so a local entry that the directory does not
// list is never read.
TEST_F(ResultFileTest, TheCentralDirectoryIsTheArchivesTruth) {
    const std::string good = path("good.npz"), bad = path("bad.npz");
    writeFile(good, Layout());
    const std::string bytes = readAll(good);
    const std::vector<npz::Entry> entries = entriesOf(good);

    // A second data.npy present only as a local entry, slipped in before the directory:
    // zip tools and numpy never see it, and neither may we.
    std::uint32_t cdOffset;
    // The last 6 bytes of the end record are the directory offset (4 bytes) and the comment length
    // (2 bytes); reading at size - 6 depends on the archive having no comment.
    std::memcpy(&cdOffset, bytes.data() + bytes.size() - 6, 4);
    std::vector<char> header = npy_header("f8", {100, 3, 61});
    std::string contents(header.begin(), header.end());
    const std::vector<double> fortyTwo(100 * 3 * 61, 42.0);
    contents.append(reinterpret_cast<const char*>(fortyTwo.data()), fortyTwo.size() * 8);
    // A stored local header built field by field: signature, version 20, zero flags, method, time
    // and date, then CRC, both sizes, an 8-byte name length and zero extra length.
    std::string local("PK\x03\x04\x14\0\0\0\0\0\0\0\0\0", 14);
    const std::uint32_t crc = crcOf(contents), size = std::uint32_t(contents.size());
    local.append(reinterpret_cast<const char*>(&crc), 4);
    local.append(reinterpret_cast<const char*>(&size), 4);
    local.append(reinterpret_cast<const char*>(&size), 4);
    local.append(std::string("\x08\0\0\0", 4) + "data.npy");
    std::string smuggled = bytes;
    // The fake entry goes where the directory began, pushing the directory back, and the end
    // record's offset moves by the same amount.
    smuggled.insert(cdOffset, local + contents);
    const std::uint32_t movedCd = cdOffset + std::uint32_t(local.size() + contents.size());
    std::memcpy(&smuggled[smuggled.size() - 6], &movedCd, 4);
    writeBytes(bad, smuggled);
    ScenarioResultReader r(bad);
    // Values still come from the listed data.npy, not from the copy filled with 42.0.
    EXPECT_EQ(r.multiPath(3)[1][7], value(3, 1, 7));
    EXPECT_EQ(r.multiPathAllTPos(9)[2][99], value(99, 2, 9));

    // Local headers that disagree with their directory record: CRC, name, size.
    const npz::Entry& grid = entryNamed(entries, "timegrid");
    // timegrid's local header sits 30 fixed bytes plus the 12-byte name "timegrid.npy" before its
    // contents. The patches hit its CRC at 14, a name byte at 37, and the low bytes of the
    // compressed (18) and uncompressed (22) sizes.
    const std::size_t gridLocal = std::size_t(grid.contentsOffset) - 30 - 12;
    struct Patch {
        std::size_t offset;
        std::string with;
    };
    for (const Patch& p :
         {Patch{gridLocal + 14, "\x01\x02\x03\x04"}, Patch{gridLocal + 30 + 7, "X"},
          Patch{gridLocal + 18, "\x10"}, Patch{gridLocal + 22, "\x10"}}) {
        std::string b = bytes;
        b.replace(p.offset, p.with.size(), p.with);
        writeBytes(bad, b);
        const std::string msg = errorOf([&] { ScenarioResultReader x(bad); });
        EXPECT_TRUE(contains(msg, "contradicts the central directory") ||
                    contains(msg, "is stored with size"))
            << p.offset << ": " << msg;
    }
}

TEST_F(ResultFileTest, AnOpenReaderKeepsReadingTheFileItOpened) {
    const std::string file = path("run.npz"), next = path("next.npz");
    writeFile(file, Layout());
    // The reader is opened before the file is replaced. After another file, with 1 model and 60
    // simulations, is renamed over the path, every read still answers from the old contents and
    // verify() passes; only a new reader sees 60 simulations.
    ScenarioResultReader r(file);
    std::vector<std::vector<Real>> before = r.multiPath(5);

    // The next run is published under the same name, with another layout.
    Layout other;
    other.models = 1;
    other.sims = 60;
    writeFile(next, other);
    ASSERT_EQ(std::rename(next.c_str(), file.c_str()), 0);

    EXPECT_EQ(r.multiPath(5), before);
    EXPECT_EQ(r.multiPathTPos(5, 3)[2], value(5, 2, 3));
    EXPECT_EQ(r.assetPath(2)[99][60], value(99, 2, 60));
    EXPECT_EQ(r.multiPathAllTPos(7)[1][80], value(80, 1, 7));
    std::ifstream in(file, std::ios::binary); // opened by name: the new file
    // Even with a stream opened on the replacing file, the streamed paths must equal the old ones.
    auto streamed = r.multiPath_ptr(5, in);
    for (Size k = 0; k < 3; ++k)
        EXPECT_EQ(std::vector<Real>(streamed[k]->begin(), streamed[k]->end()), before[k]);
    r.verify();
    EXPECT_EQ(ScenarioResultReader(file).simulNum(), 60u);
}

TEST_F(ResultFileTest, ContradictoryRecordsAreRefused) {
    const std::string file = path("run.npz");
    // Summary series of the wrong height: 1,000 rows for 3 columns.
    {
        Layout l;
        l.sims = 2;
        writeFile(file, l, true);
        // A data-only file is given an average_data series of 1000 rows by 61 points; opening must
        // name the entry and the expected 3 rows.
        ScenarioResultWriter w = makeWriter(file, l);
        w.write_singlepath_custom_data("average_data",
                                       std::vector<std::vector<Real>>(1000, std::vector<Real>(61)));
        const std::string msg = errorOf([&] { ScenarioResultReader r(file); });
        EXPECT_TRUE(contains(msg, "average_data") && contains(msg, "expected <f8 3 rows")) << msg;
    }
    // Grid dates that contradict the grid: reversed, all equal, a year off the times.
    const std::vector<Date> dates = gridDates(13);
    std::vector<Time> times;
    for (const Date& d : dates)
        times.push_back(ActualActual(ActualActual::ISDA).yearFraction(dates[0], d));
    // The times are kept from the true dates while the dates are altered: reversed, all equal, or
    // shifted a year from point 1 on, which is where the shifted grid first disagrees with its
    // times.
    std::vector<Date> reversed(dates.rbegin(), dates.rend()), equal(13, dates[0]), shifted = dates;
    for (Size i = 1; i < shifted.size(); ++i)
        shifted[i] += Period(1, QuantLib::Years);
    struct Case {
        const char* what;
        std::vector<Date> dates;
        const char* expect;
    };
    for (const Case& c : {Case{"reversed", reversed, "do not increase"},
                          Case{"all equal", equal, "do not increase"},
                          Case{"a year off", shifted, "contradicts itself at point 1"}}) {
        writeGrid(file, times, c.dates);
        const std::string msg = errorOf([&] { ScenarioResultReader r(file); });
        EXPECT_TRUE(contains(msg, c.expect)) << c.what << ": " << msg;
    }
    // The same times with the true dates open and return those dates.
    writeGrid(file, times, dates);
    EXPECT_EQ(ScenarioResultReader(file).dates(), dates);
}

TEST_F(ResultFileTest, ZeroColumnRunIsRefusedBeforeAnythingIsSized) {
    // No entry holds a value per simulation, so nothing in the file backs simul_num.
    Layout l;
    l.models = 0;
    l.calcs = 0;
    // 2^27 = 134217728 simulations with no columns make a data entry of zero values, so the file
    // stays under 8000 bytes. The reader must refuse it for having no model column rather than
    // size anything by that count.
    l.sims = Size(1) << 27;
    writeFile(path("empty.npz"), l);
    EXPECT_LT(readAll(path("empty.npz")).size(), 8000u);
    const std::string msg = errorOf([&] { ScenarioResultReader r(path("empty.npz")); });
    EXPECT_TRUE(contains(msg, "no model column")) << msg;

    // No simulations: an empty data entry, every cross-section empty, every scenario absent.
    Layout none;
    // Zero simulations: verify passes, each of the 3 cross-sections is empty, an asset path has no
    // rows, and scenario 0 is out of range.
    none.sims = 0;
    writeFile(path("none.npz"), none);
    ScenarioResultReader r(path("none.npz"));
    r.verify();
    EXPECT_EQ(r.multiPathAllTPos(3), std::vector<std::vector<Real>>(3));
    EXPECT_EQ(r.assetPath(1).size(), 0u);
    EXPECT_EQ(errorOf([&] { r.multiPath(0); }),
              "scenario is not exist - scenCount must be smaller than simul_num");
}

TEST_F(ResultFileTest, FileNamesWithNulBytesAreRefused) {
    writeFile(path("abc"), Layout());
    // The embedded NUL would cut the name down to the existing file "abc" at the C level. The
    // reader, the factory and the writer must each refuse the name with the same message.
    const std::string name = path("abc") + std::string("\0x.npz", 6);
    for (const std::string& msg :
         {errorOf([&] { ScenarioResultReader r(name); }),
          errorOf([&] { scenariogenerator::EvolverFactory::scenario_result_reader(name); }),
          errorOf([&] { makeWriter(name, Layout()); })})
        EXPECT_TRUE(contains(msg, "file name contains a NUL byte")) << msg;
}
