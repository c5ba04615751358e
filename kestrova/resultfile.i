#ifndef kestrova_resultfile_i
#define kestrova_resultfile_i

%include "common.i"
%include "date.i"
%include "vectors.i"
%include "timegrid.i"

%{
#include <qle/resultfile/scenarioresultreader.hpp>
#include <qle/resultfile/scenarioresultwriter.hpp>
%}

%shared_ptr(QuantLib::ScenarioResultReader)
%shared_ptr(QuantLib::ScenarioResultWriter)

namespace QuantLib {

    %feature("docstring") ScenarioResultReader "A scenario result file, read back.

core_ScenarioResult(fileName): fileName a str or os.PathLike. Paths by scenario
(_multiPath), column (_assetPath), grid point (_multiPathAllTPos) or date
(_multiPathAllTPosInterpolateDate), as lists; pathsArray() maps every path as a
numpy array (simulations, columns, grid points); to_xarray() and to_pandas(column) label
them. Example: k.core_ScenarioResult(\"hw.npz\").to_pandas(\"spot3y\").";
    %rename(core_ScenarioResult) ScenarioResultReader;
    %feature("docstring") ScenarioResultReader::multiPath "The paths of one scenario: one list per column (models, then calculations), one value per grid point.

scenCount: the scenario, from 0.";
    %feature("docstring") ScenarioResultReader::assetPath "Every scenario of one column: one list per scenario, one value per grid point.

assetCount: the column, from 0 (see assetNames()).";
    %feature("docstring") ScenarioResultReader::multiPathTPos "One scenario at one grid point: one value per column.";
    %feature("docstring") ScenarioResultReader::multiPathTPosInterpolateTime "One scenario at time t (years from refDate()), interpolated linearly between grid points: one value per column.";
    %feature("docstring") ScenarioResultReader::multiPathTPosInterpolateDate "One scenario at a date, interpolated linearly between grid dates: one value per column.";
    %feature("docstring") ScenarioResultReader::multiPathAllTPos "Every scenario at one grid point: one list per scenario, one value per column.";
    %feature("docstring") ScenarioResultReader::multiPathAllTPosInterpolateTime "Every scenario at time t (years), interpolated linearly: one list per scenario, one value per column.";
    %feature("docstring") ScenarioResultReader::multiPathAllTPosInterpolateDate "Every scenario at a date, interpolated linearly: one list per scenario, one value per column.";
    %feature("docstring") ScenarioResultReader::assetNames "The column names: the models, then the calculations, in generation order.";
    %feature("docstring") ScenarioResultReader::getAssetCount "The column index of a name (exact, case-sensitive comparison), or -1 when no column has that name: test for -1 before indexing, since cube[:, -1] is the last column. Python-level lookups by name (to_pandas, payoff indexes, structured-swap columns, kestrova.validation) fail on an unknown name instead.";
    %feature("docstring") ScenarioResultReader::getSourceName "The source column of the column of that name (exact comparison); empty when there is none.";
    %feature("docstring") ScenarioResultReader::modelType "modelType(column) -> str: the model type behind column k (a calculation gives its source model's).";
    %feature("docstring") ScenarioResultReader::outputType "outputType(column) -> str: \"model\" for a model column, else the calculation's type (\"discountfactor\", \"spot\", ...).";
    %feature("docstring") ScenarioResultReader::simulNum "The number of scenarios.";
    %feature("docstring") ScenarioResultReader::assetNum "The number of columns.";
    %feature("docstring") ScenarioResultReader::timegridNum "The number of grid points.";
    %feature("docstring") ScenarioResultReader::refDate "The grid's reference date (time 0).";
    %feature("docstring") ScenarioResultReader::timeGrid "The run's time grid, with its dates (a copy).";
    %feature("docstring") ScenarioResultReader::seed "The random generator's seed, as the run reported it (a drawn seed when 0 was given).";
    %rename(_multiPath) ScenarioResultReader::multiPath;
    %rename(_assetPath) ScenarioResultReader::assetPath;
    %rename(_multiPathTPos) ScenarioResultReader::multiPathTPos;
    %rename(_multiPathTPosInterpolateTime) ScenarioResultReader::multiPathTPosInterpolateTime;
    %rename(_multiPathTPosInterpolateDate) ScenarioResultReader::multiPathTPosInterpolateDate;
    %rename(_multiPathAllTPos) ScenarioResultReader::multiPathAllTPos;
    %rename(_multiPathAllTPosInterpolateTime) ScenarioResultReader::multiPathAllTPosInterpolateTime;
    %rename(_multiPathAllTPosInterpolateDate) ScenarioResultReader::multiPathAllTPosInterpolateDate;
    %rename(_genInfo) ScenarioResultReader::genInfo;

    %feature("docstring") ScenarioResultReader
    "Reader of a scenario result file.

core_ScenarioResult(fileName): opens the file once and keeps it open, so a file published
later under the same name does not change what this reader returns. Opening checks the
archive's central directory, the CRC-32 of every entry but the paths, and every record against
the run record; verify() checks the paths too.";
    %feature("docstring") ScenarioResultReader::verify
    "verify(): reads every entry of the file, the paths included, and checks each against its
CRC-32. Raises RuntimeError naming the first damaged entry; returns None when all are sound.
Runs at disk speed without holding the paths in memory.";
    %feature("docstring") ScenarioResultReader::fileDescriptor
    "fileDescriptor(): the descriptor the reader holds open on its file (do not close it).";

    // Reads that cross the whole file.
    %kestrova_long(ScenarioResultReader::verify);
    %kestrova_long(ScenarioResultReader::assetPath);
    %kestrova_long(ScenarioResultReader::multiPathAllTPos);
    %kestrova_long(ScenarioResultReader::multiPathAllTPosInterpolateTime);
    %kestrova_long(ScenarioResultReader::multiPathAllTPosInterpolateDate);
    class ScenarioResultReader {
      public:
        explicit ScenarioResultReader(const std::string& fileName);
        std::vector<std::vector<Real> > multiPath(Size scenCount) const;
        std::vector<std::vector<Real> > assetPath(Size assetCount) const;
        std::vector<Real> multiPathTPos(Size scenCount, Size t_pos) const;
        std::vector<Real> multiPathTPosInterpolateTime(Size scenCount, Time t) const;
        std::vector<Real> multiPathTPosInterpolateDate(Size scenCount, const Date& date) const;
        std::vector<std::vector<Real> > multiPathAllTPos(Size t_pos) const;
        std::vector<std::vector<Real> > multiPathAllTPosInterpolateTime(Time t) const;
        std::vector<std::vector<Real> > multiPathAllTPosInterpolateDate(const Date& date) const;
        std::vector<std::vector<Real> > average_multiPath() const;
        std::vector<std::vector<Real> > analytic_multiPath() const;
        std::vector<std::vector<Real> > mm_average_multiPath() const;
        std::vector<std::string> genInfo() const;
        std::vector<std::string> assetNames() const;
        long getAssetCount(const std::string& name) const;
        std::string getSourceName(const std::string& name) const;
        std::string modelType(Size column) const;
        std::string outputType(Size column) const;
        Date refDate() const;
        Date maxDate() const;
        Time maxTime() const;
        Size assetNum() const;
        Size modelNum() const;
        Size calcNum() const;
        Size timegridNum() const;
        Size simulNum() const;
        int randomMomentMatch() const;
        int modelMomentMatch() const;
        long seed() const;
        long skip() const;
        std::string randomType() const;
        std::string randomSubtype() const;
        %feature("docstring") pathConstruction "How the run built its paths from its draws: \"incremental\" or \"brownianbridge\".";
        const std::string& pathConstruction() const;
        std::string hashCode() const;
        std::string version() const;
        const std::string& filename() const;
        bool isValid() const;
        long long dataOffset() const;
        bool dataFortranOrder() const;
        void setMappedReads(bool on);
        int fileDescriptor() const;
        void verify() const;
        %extend {
            // A copy: the grid outlives the reader it came from.
            DatedTimeGrid timeGrid() const { return self->timeGrid(); }
        }
    };

    %feature("docstring") ScenarioResultWriter "Writes a scenario result file piece by piece (the generators use it; exposed for tools
and tests).";
    %rename(core_ScenarioResultWriter) ScenarioResultWriter;
    class ScenarioResultWriter {
      private:
        ScenarioResultWriter();
      public:
        %extend {
            /*! models: [name, model_type] per model; calcs: [name, model_type,
                output_type, source] per calculation. */
            ScenarioResultWriter(const std::string& fileName,
                                 const std::vector<std::vector<std::string> >& models,
                                 const std::string& randomType, const std::string& randomSubtype,
                                 bool randomMomentMatch, long long seed, long long skip,
                                 long long simulNum, const DatedTimeGrid& timeGrid,
                                 bool modelMomentMatch, const std::string& hashCode,
                                 const std::vector<std::vector<std::string> >& calcs) {
                std::vector<QuantLib::ScenarioColumnInfo> m, c;
                for (const auto& x : models) {
                    QL_REQUIRE(x.size() == 2, "a model is [name, model_type], not "
                                                  << x.size() << " texts");
                    m.push_back({x[0], x[1], "", ""});
                }
                for (const auto& x : calcs) {
                    QL_REQUIRE(x.size() == 4, "a calculation is [name, model_type, output_type, "
                                              "source], not " << x.size() << " texts");
                    c.push_back({x[0], x[1], x[2], x[3]});
                }
                QuantLib::ScenarioRandomInfo r;
                r.type = randomType;
                r.subtype = randomSubtype;
                r.momentMatching = randomMomentMatch;
                r.seed = seed;
                r.skip = skip;
                r.sampleNum = simulNum;
                return new QuantLib::ScenarioResultWriter(fileName, m, r, timeGrid,
                                                          modelMomentMatch, hashCode, c);
            }
            void write_data_start() { self->write_data_start(); }
            void write_array2d_data(const std::string& name,
                                    const std::vector<std::vector<Real> >& rows, Size nRows,
                                    Size nCols) {
                self->write_array2d_data(name, rows, std::vector<QuantLib::Size>{nRows, nCols});
            }
        }
        void write_template();
        void write_data(const std::vector<Real>& values);
        void end_write_data();
        void write_singlepath_custom_data(const std::string& name,
                                          const std::vector<std::vector<Real> >& rows);
        void write_input_json_data(const std::string& name, const std::string& text);
        void setZip64Threshold(unsigned long long threshold);
    };
}

#endif
