/*
 * Writes small result archives through ScenarioResultWriter and reads them back with
 * ScenarioResultReader. The tests check the byte layout, every accessor against value(s, k, i),
 * interpolation in time and in date, and the refusal of oversized fields. They also cover ZIP64
 * records, truncated and patched copies, a fuzz corpus, numpy-rewritten copies and file leases
 * during mapped reads. Each test writes into the fixture's scratch directory through writeFile, so
 * the expected numbers follow from the default Layout: 2 models plus 1 calc, 61 monthly points,
 * 100 simulations.
 */
#include <gtest/gtest.h>
#include <ql/settings.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <ql/time/daycounters/actualactual.hpp>
#include <qle/resultfile/scenarioresultreader.hpp>
#include <qle/resultfile/scenarioresultwriter.hpp>
#include <qle/utilities/leasedmap.hpp>
#include <qle/utilities/npyreader.hpp>
#include <qle/utilities/zipreader.hpp>
#include <sg/evolver/evolverfactory.hpp>

#include "../../fuzz/resultreaderfuzz.hpp"
#include "resultfilesupport.hpp"
#include "testsupport.hpp"
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace QuantLib;

using namespace kestrova_resultfiles;

// Inspects the archive with npz::readDirectory and readNpyHeader directly, so these checks concern
// the stored layout rather than the reader's answers.
TEST_F(ResultFileTest, ArchiveLayoutMatchesTheRecordedFormat) {
    const std::string file = path("run.npz");
    writeFile(file, Layout());
    npz::InputFile f(file);
    std::vector<npz::Entry> entries = npz::readDirectory(f);
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"gen_info", "timegrid", "models", "data",
                                               "average_data", "analytic_data", "correlation",
                                               "correlation_chol", "input_json"}));
    const std::string bytes = readAll(file);
    for (const auto& e : entries) {
        npz::NpyHeader h = npz::readNpyHeader(f, e);
        std::uint64_t headerLength = h.dataOffset - e.contentsOffset;
        // Each NPY header, counted from the start of its entry's contents, fills a multiple of 16
        // bytes and ends in a newline just before the values.
        EXPECT_EQ(headerLength % 16, 0u) << e.name;
        EXPECT_EQ(bytes[h.dataOffset - 1], '\n') << e.name;
        if (e.name == "data") {
            // 100 simulations × 3 columns × 61 points × 8 bytes gives 146400 bytes of values after
            // the header.
            EXPECT_EQ(e.contentsLength, headerLength + 146400u);
            EXPECT_EQ(h.shape, (std::vector<std::uint64_t>{100, 3, 61}));
            // simulation s, column k starts at data offset + (s*3 + k)*61*8
            double v;
            // Values are stored simulation-major. For s = 7, k = 2 the column index is 7*3 + 2 =
            // 23, so it starts 23*61*8 = 11224 bytes past the data offset. Its first value is
            // value(7, 2, 0) = 7020.125.
            std::memcpy(&v, bytes.data() + h.dataOffset + (7 * 3 + 2) * 61 * 8, 8);
            EXPECT_EQ(v, value(7, 2, 0));
        }
    }
    const std::string genInfoStart = "{'descr': [('asset_num', '<i4'),('model_num', '<i4'),(";
    const std::string genInfoEnd = "('hashcode', '<S256')], 'fortran_order': False, "
                                   "'shape': (1,), }";
    std::size_t at = bytes.find(genInfoStart);
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(bytes.find(genInfoEnd, at), std::string::npos);
    EXPECT_NE(bytes.find("{'descr': [('contents', '<S8')],  'fortran_order': False, "
                         "'shape': (1,), }"),
              std::string::npos);
    EXPECT_NE(bytes.find("'shape': (100, 3, 61), }"), std::string::npos);
    // The first bytes: a stored local header of gen_info.npy, version 20, no flags.
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
    // Bytes 4 to 13 of the local header are the version needed (0x14, i.e. 20) followed by zero
    // flags, method, time and date, so the entry is stored rather than compressed.
    EXPECT_EQ(bytes.substr(4, 10), std::string(10, '\0').replace(0, 1, "\x14"));
    EXPECT_EQ(bytes.substr(30, 12), "gen_info.npy");
    // no ZIP64 records below 4 GiB
    EXPECT_EQ(bytes.find(std::string("PK\x06\x06", 4)), std::string::npos);
    // The 22-byte end of central directory record closes the file, so no archive comment follows
    // it.
    EXPECT_EQ(bytes.substr(bytes.size() - 22, 4), std::string("PK\x05\x06", 4));
}

TEST_F(ResultFileTest, ReaderReturnsWhatWasWritten) {
    const std::string file = path("run.npz");
    Layout l;
    writeFile(file, l);
    // Opens through EvolverFactory; random type and subtype are expected back in lower case
    // although they were written capitalised.
    auto rp = scenariogenerator::EvolverFactory::scenario_result_reader(file);
    const ScenarioResultReader& r = *rp;
    EXPECT_EQ(r.assetNum(), 3u);
    EXPECT_EQ(r.modelNum(), 2u);
    EXPECT_EQ(r.calcNum(), 1u);
    EXPECT_EQ(r.timegridNum(), 61u);
    EXPECT_EQ(r.simulNum(), 100u);
    EXPECT_EQ(r.randomType(), "sobol");
    EXPECT_EQ(r.randomSubtype(), "invnormal");
    EXPECT_EQ(r.randomMomentMatch(), 1);
    EXPECT_EQ(r.modelMomentMatch(), 0);
    EXPECT_EQ(r.seed(), 42);
    EXPECT_EQ(r.skip(), 7);
    EXPECT_EQ(r.hashCode(), "hash-1");
    EXPECT_EQ(r.version(), "1.1.0");
    EXPECT_EQ(r.refDate(), refDate());
    // Sixty months after the reference date, the last of the 61 monthly grid dates.
    EXPECT_EQ(r.maxDate(), refDate() + 60 * Months);
    EXPECT_EQ(r.dates(), gridDates(61));
    TimeGrid expected = gridOf(gridDates(61));
    ASSERT_EQ(r.timeGrid().size(), expected.size());
    for (Size i = 0; i < expected.size(); ++i)
        EXPECT_EQ(r.timeGrid()[i], expected[i]);

    // Rows read index, name, type, then two more fields. For a model the empty third and fourth
    // fields come back as "model" and the model's own name. For calc0 they come back as written.
    EXPECT_EQ(r.genInfo(), (std::vector<std::string>{"0,model0,hullwhite1f,model,model0",
                                                     "1,model1,hullwhite1f,model,model1",
                                                     "2,calc0,spot,spotratecalc,model0"}));
    EXPECT_EQ(r.assetNames(), (std::vector<std::string>{"model0", "model1", "calc0"}));
    EXPECT_EQ(r.location_map().at("calc0"), 2u);
    EXPECT_EQ(r.getAssetCount("model1"), 1);
    // Name lookup is case-sensitive; an unknown name gives -1, and an unknown source lookup gives
    // an empty string.
    EXPECT_EQ(r.getAssetCount("MODEL1"), -1);
    EXPECT_EQ(r.getSourceName("calc0"), "model0");
    EXPECT_EQ(r.getSourceName("nothing"), "");

    // The first, a middle and the last scenario. Each one is read three ways: by value, as
    // pointers, and through a separately opened stream.
    for (Size s : {Size(0), Size(57), Size(99)}) {
        auto mp = r.multiPath(s);
        auto ptrs = r.multiPath_ptr(s);
        std::ifstream in(file, std::ios::binary);
        auto streamed = r.multiPath_ptr(s, in);
        ASSERT_EQ(mp.size(), 3u);
        for (Size k = 0; k < 3; ++k)
            for (Size i = 0; i < 61; ++i) {
                EXPECT_EQ(mp[k][i], value(s, k, i));
                EXPECT_EQ((*ptrs[k])[i], value(s, k, i));
                EXPECT_EQ((*streamed[k])[i], value(s, k, i));
            }
        auto tpos = r.multiPathTPos(s, 13);
        for (Size k = 0; k < 3; ++k)
            EXPECT_EQ(tpos[k], value(s, k, 13));
    }
    auto asset = r.assetPath(2);
    ASSERT_EQ(asset.size(), 100u);
    for (Size s = 0; s < 100; ++s)
        for (Size i = 0; i < 61; ++i)
            ASSERT_EQ(asset[s][i], value(s, 2, i));
    // multiPathAllTPos is the cross-section at one grid point, indexed as all[k][s] over every
    // scenario.
    for (Size i : {Size(0), Size(30), Size(60)}) {
        auto all = r.multiPathAllTPos(i);
        ASSERT_EQ(all.size(), 3u);
        for (Size k = 0; k < 3; ++k)
            for (Size s = 0; s < 100; ++s)
                ASSERT_EQ(all[k][s], value(s, k, i));
    }
    // Positioned reads give the same values as the leased map.
    ScenarioResultReader plain(file);
    // With mapping off, this reader must agree with r on cross-sections, whole asset paths and
    // interpolated cross-sections.
    plain.setMappedReads(false);
    EXPECT_EQ(plain.multiPathAllTPos(31), r.multiPathAllTPos(31));
    EXPECT_EQ(plain.assetPath(1), r.assetPath(1));
    EXPECT_EQ(plain.multiPathAllTPosInterpolateTime(1.01), r.multiPathAllTPosInterpolateTime(1.01));

    auto avg = r.average_multiPath();
    ASSERT_EQ(avg.size(), 3u);
    // The mean over s of 1000*s for s = 0..99 is 49500. Column 1 adds 10, point 5 adds 0.25*5 =
    // 1.25, and every value carries the 0.125 offset.
    EXPECT_NEAR(avg[1][5], 49500.0 + 10.0 + 1.25 + 0.125, 1e-9);
    // Analytic series exist only for the 2 models, and a plain run has no mm series.
    EXPECT_EQ(r.analytic_multiPath().size(), 2u);
    EXPECT_TRUE(r.mm_average_multiPath().empty());

    // Each index equal to its count is the first out of range: 100 simulations, 3 assets, 61
    // points.
    EXPECT_EQ(errorOf([&] { r.multiPath(100); }),
              "scenario is not exist - scenCount must be smaller than simul_num");
    EXPECT_EQ(errorOf([&] { r.assetPath(3); }),
              "asset is not exist - assetCount must be smaller than asset_num");
    EXPECT_EQ(errorOf([&] { r.multiPathTPos(0, 61); }),
              "t_pos is not exist - t_pos must be smaller than timegrid_num");
    EXPECT_EQ(errorOf([&] { r.multiPathAllTPos(61); }),
              "t_pos is not exist - t_pos must be smaller than timegrid_num");
    EXPECT_EQ(errorOf([] {
                  scenariogenerator::EvolverFactory::scenario_result_reader("/nonexistent.npz");
              }),
              "file doesn't exist : /nonexistent.npz");
}

// Exact grid times return the stored points, times between them are linear in time, and times
// outside 0..maxTime throw.
TEST_F(ResultFileTest, InterpolatesInTimeAndDate) {
    const std::string file = path("run.npz");
    writeFile(file, Layout());
    ScenarioResultReader r(file);
    const DatedTimeGrid& g = r.timeGrid();
    // exact grid time, halfway, last point
    for (Size s : {Size(0), Size(42)}) {
        auto exact = r.multiPathTPosInterpolateTime(s, g[20]);
        auto half = r.multiPathTPosInterpolateTime(s, 0.5 * (g[20] + g[21]));
        auto last = r.multiPathTPosInterpolateTime(s, r.maxTime());
        for (Size k = 0; k < 3; ++k) {
            EXPECT_EQ(exact[k], value(s, k, 20));
            EXPECT_NEAR(half[k], 0.5 * (value(s, k, 20) + value(s, k, 21)), 1e-9);
            EXPECT_EQ(last[k], value(s, k, 60));
        }
    }
    // A quarter of the way from point 9 to 10; the same weight in every scenario.
    const Time t = g[9] + 0.25 * g.dt(9);
    auto all = r.multiPathAllTPosInterpolateTime(t);
    auto allExact = r.multiPathAllTPosInterpolateTime(g[33]);
    for (Size s = 0; s < 100; ++s)
        for (Size k = 0; k < 3; ++k) {
            ASSERT_NEAR(all[k][s], 0.75 * value(s, k, 9) + 0.25 * value(s, k, 10), 1e-9);
            ASSERT_EQ(allExact[k][s], value(s, k, 33));
            // The single-scenario call must match the cross-section to 1e-12 for every scenario.
            ASSERT_NEAR(r.multiPathTPosInterpolateTime(s, t)[k], all[k][s], 1e-12);
        }
    // by date: Actual/365 time from the reference date, then as above
    const Date d = refDate() + 100;
    // 100 days after refDate counts as 100/365 by Actual/365, though the grid's own times are
    // Actual/Actual over 2024.
    const Time td = Actual365Fixed().yearFraction(refDate(), d);
    auto byDate = r.multiPathAllTPosInterpolateDate(d);
    auto byTime = r.multiPathAllTPosInterpolateTime(td);
    EXPECT_EQ(byDate, byTime);
    EXPECT_EQ(r.multiPathTPosInterpolateDate(5, d), r.multiPathTPosInterpolateTime(5, td));
    auto atRef = r.multiPathTPosInterpolateDate(5, refDate());
    for (Size k = 0; k < 3; ++k)
        EXPECT_EQ(atRef[k], value(5, k, 0));
    // The grid runs over a leap year, so maxDate's Actual/365 time passes the
    // last grid time: the last point is returned, not a value past the path.
    auto atMax = r.multiPathAllTPosInterpolateDate(r.maxDate());
    for (Size k = 0; k < 3; ++k)
        EXPECT_EQ(atMax[k][99], value(99, k, 60));

    EXPECT_EQ(errorOf([&] { r.multiPathTPosInterpolateTime(0, -0.01); }), "t must be positive");
    // The limits are formatted through an ostream just as the reader's messages are expected to
    // format them, so the strings compare exactly.
    std::ostringstream maxMsg;
    maxMsg << "t must be smaller than or equal to scenario maxTime(" << r.maxTime() << ")";
    EXPECT_EQ(errorOf([&] { r.multiPathTPosInterpolateTime(0, r.maxTime() + 1e-9); }),
              maxMsg.str());
    EXPECT_EQ(errorOf([&] { r.multiPathAllTPosInterpolateTime(r.maxTime() + 1e-9); }),
              maxMsg.str());
    EXPECT_EQ(errorOf([&] { r.multiPathTPosInterpolateTime(100, 0.5); }),
              "scenario is not exist - scenCount must be smaller than simul_num");
    // One day before refDate is refused, and so is one day past maxDate below.
    EXPECT_EQ(errorOf([&] { r.multiPathTPosInterpolateDate(0, refDate() - 1); }),
              "date must be greater than or equal to refDate");
    std::ostringstream maxDateMsg;
    maxDateMsg << "date must be smaller than or equal to scenario maxDate(" << r.maxDate() << ")";
    EXPECT_EQ(errorOf([&] { r.multiPathAllTPosInterpolateDate(r.maxDate() + 1); }),
              maxDateMsg.str());
}

TEST_F(ResultFileTest, MomentMatchedAndUnfinishedRuns) {
    Layout mm;
    mm.momentMatched = true;
    writeFile(path("mm.npz"), mm);
    ScenarioResultReader r(path("mm.npz"));
    EXPECT_EQ(r.modelMomentMatch(), 1);
    // A moment matched run holds 2 model rows as average_data and all 3 columns as
    // mm_average_data.
    EXPECT_EQ(r.average_multiPath().size(), 2u);
    EXPECT_EQ(r.mm_average_multiPath().size(), 3u);
    EXPECT_EQ(r.analytic_multiPath().size(), 2u);

    // The writer stopped before the summary series: the record is there, paths are not served.
    writeFile(path("partial.npz"), Layout(), true);
    ScenarioResultReader p(path("partial.npz"));
    // Counts and names still come from the record, but genInfo is refused along with every path
    // accessor, all with the same message.
    EXPECT_FALSE(p.isValid());
    EXPECT_EQ(p.simulNum(), 100u);
    EXPECT_EQ(p.assetNames().size(), 3u);
    const std::string invalid = "result file error. check libarary version";
    EXPECT_EQ(errorOf([&] { p.multiPath(0); }), invalid);
    EXPECT_EQ(errorOf([&] { p.assetPath(0); }), invalid);
    EXPECT_EQ(errorOf([&] { p.multiPathTPos(0, 0); }), invalid);
    EXPECT_EQ(errorOf([&] { p.multiPathAllTPos(0); }), invalid);
    EXPECT_EQ(errorOf([&] { p.multiPathAllTPosInterpolateTime(0.1); }), invalid);
    EXPECT_EQ(errorOf([&] { p.genInfo(); }), invalid);
}

TEST_F(ResultFileTest, WriterRefusesWhatItCannotStore) {
    // A writer whose directory is missing fails in its constructor and leaves neither directory
    // nor file behind.
    EXPECT_EQ(errorOf([&] { makeWriter(path("missing/run.npz"), Layout()); }),
              "no directory exist - " + path("missing"));
    EXPECT_FALSE(exists(path("missing")));

    // Each case overruns one field by a single unit: a 257-character hash, a 201-character column
    // name, a 31-character random type, and a seed of 2^33. The message must name the field, and
    // no file may be left.
    struct Case {
        const char* what;
        std::function<void()> build;
    };
    const std::string file = path("long.npz");
    std::vector<Case> cases = {
        {"hash code", [&] { makeWriter(file, Layout(), std::string(257, 'h')); }},
        {"column name",
         [&] {
             ScenarioRandomInfo rsg;
             std::vector<Date> d = gridDates(3);
             ScenarioResultWriter(file, {{std::string(201, 'n'), "t", "", ""}}, rsg, gridOf(d), d,
                                  false, "", {});
         }},
        {"random type",
         [&] {
             ScenarioRandomInfo rsg;
             rsg.type = std::string(31, 'r');
             std::vector<Date> d = gridDates(3);
             ScenarioResultWriter(file, {{"m", "t", "", ""}}, rsg, gridOf(d), d, false, "", {});
         }},
        {"seed",
         [&] {
             ScenarioRandomInfo rsg;
             rsg.seed = 1LL << 33;
             std::vector<Date> d = gridDates(3);
             ScenarioResultWriter(file, {{"m", "t", "", ""}}, rsg, gridOf(d), d, false, "", {});
         }},
    };
    for (const Case& c : cases) {
        std::string msg = errorOf(c.build);
        EXPECT_NE(msg.find(c.what), std::string::npos) << msg;
        EXPECT_FALSE(exists(file)) << c.what;
    }
    // descriptive texts (a long formula's output type, many sources) are cut to their field,
    // at a character boundary, and the run goes on
    {
        ScenarioRandomInfo rsg;
        std::vector<Date> d = gridDates(3);
        std::string formula = "mathexprfunction_[max(x1 - x2, 0) * x3 + 0.5]";
        // The model type has 40 characters. The calc type is 29 'u' plus a two-byte sequence, and
        // the source is 300 characters. None of these may fail construction or the template write.
        ScenarioResultWriter cut(
            path("cut.npz"), {{"m", std::string(40, 't'), "", ""}}, rsg, gridOf(d), d, false, "",
            {{"c", std::string(29, 'u') + "\xc3\xa9", formula, std::string(300, 's')}});
        cut.write_template();
        ScenarioResultReader r(path("cut.npz"));
        // Only the template was written, yet the reader opens it and reports the calc's name.
        EXPECT_EQ(r.assetNames()[1], "c");
    }

    // exactly at the field widths is fine
    ScenarioRandomInfo rsg;
    rsg.type = std::string(30, 'r');
    std::vector<Date> d = gridDates(3);
    ScenarioResultWriter w(file, {{std::string(200, 'n'), std::string(30, 't'), "", ""}}, rsg,
                           gridOf(d), d, false, std::string(256, 'h'), {});
    w.write_template();
    ScenarioResultReader r(file);
    EXPECT_EQ(r.hashCode(), std::string(256, 'h'));
    EXPECT_EQ(r.assetNames()[0], std::string(200, 'n'));
    EXPECT_EQ(r.randomType(), std::string(30, 'r'));

    // the data entry takes exactly S*A*T values
    ScenarioResultWriter w2 = makeWriter(path("count.npz"), Layout());
    w2.write_template();
    npy_info info = w2.write_data_start();
    Array col(61, 1.0);
    w2.write_data(col, info.fp);
    EXPECT_NE(errorOf([&] { w2.end_write_data(info); }).find("were written"), std::string::npos);
}

TEST_F(ResultFileTest, Zip64RecordsAreReadBack) {
    // A lowered threshold puts every size and offset past it, as a >4 GiB run would.
    Layout l;
    l.zip64Threshold = 200;
    writeFile(path("z64.npz"), l);
    const std::string bytes = readAll(path("z64.npz"));
    // The ZIP64 end record signature appears, and the reader must still serve path values and all
    // 3 rows of averages.
    EXPECT_NE(bytes.find(std::string("PK\x06\x06", 4)), std::string::npos);
    ScenarioResultReader r(path("z64.npz"));
    EXPECT_TRUE(r.isValid());
    auto all = r.multiPathAllTPos(17);
    for (Size s = 0; s < 100; ++s)
        ASSERT_EQ(all[2][s], value(s, 2, 17));
    EXPECT_EQ(r.average_multiPath().size(), 3u);
}

// Truncated, patched and foreign copies of a good file must each end with an error message. After
// opening, kestrova_fuzz::queryAll runs on the reader, so faults that opening lets through can
// surface as well.
TEST_F(ResultFileTest, DamagedFilesFailCleanly) {
    const std::string good = path("good.npz");
    writeFile(good, Layout());
    const std::string bytes = readAll(good);
    npz::InputFile f(good);
    std::vector<npz::Entry> entries = npz::readDirectory(f);
    const std::string bad = path("bad.npz");

    // Truncations: inside the first header, inside gen_info, inside the data, just
    // before the central directory, inside the end record.
    std::vector<std::size_t> cuts = {
        0,
        20,
        100,
        600,
        std::size_t(entries[3].contentsOffset + 5000),
        std::size_t(entries[3].contentsOffset + entries[3].contentsLength - 1),
        bytes.size() - 10};
    for (std::size_t cut : cuts) {
        writeBytes(bad, bytes.substr(0, cut));
        std::string msg = errorOf([&] {
            ScenarioResultReader r(bad);
            kestrova_fuzz::queryAll(r);
        });
        EXPECT_FALSE(msg.empty()) << cut;
    }
    // Truncation inside the data entry is reported with the sizes involved.
    writeBytes(bad, bytes.substr(0, std::size_t(entries[3].contentsOffset + 5000)));
    EXPECT_NE(errorOf([&] { ScenarioResultReader r(bad); }).find("is truncated"),
              std::string::npos);

    // Corruptions: the run record claims more simulations than stored; a header
    // claims a bigger shape; the data entry's size field grows; garbage bytes.
    struct Patch {
        std::size_t offset;
        std::string with;
        std::string expect;
    };
    // g and dh are the NPY headers of gen_info and data, whose data offsets anchor the patches
    // below.
    npz::NpyHeader g = npz::readNpyHeader(f, entries[0]);
    npz::NpyHeader dh = npz::readNpyHeader(f, entries[3]);
    std::int32_t huge = 0x7FFFFFFF;
    std::string hugeBytes(reinterpret_cast<const char*>(&huge), 4);
    std::size_t shapeAt = bytes.find("(100, 3, 61)");
    // Three patches overwrite gen_info record fields at 0, 12 and 16 bytes into its values with
    // 0x7FFFFFFF. data.npy's local header starts 30 + 8 bytes before its contents, and +18 reaches
    // its compressed and uncompressed size fields.
    std::vector<Patch> patches = {
        {std::size_t(g.dataOffset + 16), hugeBytes, "shape (100, 3, 61)"},
        {std::size_t(g.dataOffset + 12), hugeBytes, "timegrid"},
        {std::size_t(g.dataOffset + 0), hugeBytes, "inconsistent"},
        {shapeAt, "(900, 3, 61)", "expected <f8 shape (100, 3, 61)"},
        {std::size_t(entries[3].contentsOffset - 30 - 8 + 18), hugeBytes + hugeBytes,
         "is truncated"},
        {std::size_t(entries[1].contentsOffset - 30 - 12), "XXXX", "no ZIP entry header"},
        {std::size_t(dh.dataOffset - 40), "'>f8'", ""},
        {std::size_t(entries[0].contentsOffset + 12), "\xff\xff", ""},
    };
    for (const Patch& p : patches) {
        std::string b = bytes;
        b.replace(p.offset, p.with.size(), p.with);
        // Restamping keeps every CRC consistent with the patched contents, so each patch reaches
        // the check named in expect. An empty expect matches any message.
        restampCrcs(b, entries);
        writeBytes(bad, b);
        std::string msg = errorOf([&] {
            ScenarioResultReader r(bad);
            kestrova_fuzz::queryAll(r);
        });
        EXPECT_NE(msg.find(p.expect), std::string::npos) << p.offset << ": " << msg;
    }
    // A file of another kind
    writeBytes(bad, "just some text, not an archive at all.........");
    EXPECT_NE(errorOf([&] { ScenarioResultReader r(bad); }).find("no ZIP entry header"),
              std::string::npos);
    // A path that does not exist fails at open with the path in the message.
    EXPECT_EQ(errorOf([&] { ScenarioResultReader r(path("none.npz")); }),
              "npz_load: Unable to open file " + path("none.npz"));

    // Every single-byte flip in the headers: never a crash.
    const std::size_t headerEnd = std::size_t(entries[3].contentsOffset + 200);
    for (std::size_t at = 0; at < headerEnd; at += 3) {
        std::string b = bytes.substr(0, headerEnd);
        b[at] = char(b[at] ^ 0x5A);
        kestrova_fuzz::runOne(reinterpret_cast<const std::uint8_t*>(b.data()), b.size());
    }
}

TEST_F(ResultFileTest, FuzzCorpusReplays) {
    // The path is relative to the working directory, so the test must run where ../../fuzz/corpus
    // exists; it fails if the directory is missing.
    const std::string dir = "../../fuzz/corpus";
    DIR* d = ::opendir(dir.c_str());
    ASSERT_NE(d, nullptr) << "corpus directory " << dir;
    Size count = 0;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::string bytes = readAll(dir + "/" + e->d_name);
        // Every corpus file is expected to give an empty string from checkOne.
        EXPECT_EQ(kestrova_fuzz::checkOne(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                          bytes.size()),
                  "")
            << e->d_name;
        ++count;
    }
    ::closedir(d);
    // Deletes the fuzz helpers' scratch file once the replay is done.
    std::remove(kestrova_fuzz::scratchFile().c_str());
    EXPECT_GT(count, 0u);
}

TEST_F(ResultFileTest, ArchivesRewrittenByNumpyReadTheSame) {
    // numpy.savez of the entries of a file we wrote: ZIP64 local headers, 64-byte
    // aligned NPY headers, '|S' byte strings; one copy in Fortran order.
    const std::string dir = "../../fuzz/corpus/";
    // ours_plain is the reference copy, and the numpy copies must match it through every accessor,
    // including stream-based reads.
    ScenarioResultReader ours(dir + "ours_plain");
    for (const char* name : {"numpy_rebuilt", "numpy_fortran"}) {
        ScenarioResultReader r(dir + name);
        SCOPED_TRACE(name);
        EXPECT_TRUE(r.isValid());
        EXPECT_EQ(r.genInfo(), ours.genInfo());
        EXPECT_EQ(r.dates(), ours.dates());
        EXPECT_EQ(r.average_multiPath(), ours.average_multiPath());
        EXPECT_EQ(r.analytic_multiPath(), ours.analytic_multiPath());
        for (Size s = 0; s < ours.simulNum(); ++s) {
            EXPECT_EQ(r.multiPath(s), ours.multiPath(s));
            std::ifstream a(dir + name, std::ios::binary), b(dir + "ours_plain", std::ios::binary);
            auto pa = r.multiPath_ptr(s, a), pb = ours.multiPath_ptr(s, b);
            for (Size k = 0; k < pa.size(); ++k)
                EXPECT_EQ(std::vector<Real>(pa[k]->begin(), pa[k]->end()),
                          std::vector<Real>(pb[k]->begin(), pb[k]->end()));
            EXPECT_EQ(r.multiPathTPos(s, 2), ours.multiPathTPos(s, 2));
        }
        for (Size k = 0; k < ours.assetNum(); ++k)
            EXPECT_EQ(r.assetPath(k), ours.assetPath(k));
        for (Size i = 0; i < ours.timegridNum(); ++i)
            EXPECT_EQ(r.multiPathAllTPos(i), ours.multiPathAllTPos(i));
        EXPECT_EQ(r.multiPathAllTPosInterpolateTime(0.3),
                  ours.multiPathAllTPosInterpolateTime(0.3));
    }
    // A copy with deflated entries (ZIP method 8) is refused, and the message names the method.
    EXPECT_NE(errorOf([&] {
                  ScenarioResultReader r(dir + "numpy_compressed");
              }).find("is compressed (method 8)"),
              std::string::npos);
}

TEST_F(ResultFileTest, MappedCrossSectionsHoldOffWriters) {
    const std::string file = path("run.npz");
    writeFile(file, Layout());
    npz::InputFile f(file);
    // tryMap covers 1000 bytes from offset 100 and returns null where leases are unavailable, in
    // which case the test is skipped.
    auto map = npz::LeasedMap::tryMap(f, 100, 1000);
    if (!map)
        GTEST_SKIP() << "no file leases here; the reader uses positioned reads";
    EXPECT_EQ(std::memcmp(map->data(), readAll(file).data() + 100, 1000), 0);
    // While the map exists nobody can open the file for writing (or truncate it);
    // a non-blocking open says so instead of waiting for the lease to go.
    int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    // Dropping the map releases the lease, so the same non-blocking open for writing then
    // succeeds.
    map.reset();
    fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_GE(fd, 0);
    if (fd >= 0)
        ::close(fd);
}
