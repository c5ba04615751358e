/*
 * Runs a generation into a result file. The constructor places the models in the random sequence
 * and records the setup count and evaluation date. generate() then picks the plain loop or the
 * two-pass moment-matching loop. Both loops stage the file through Run and put, for every
 * scenario, each model's column followed by each calculation's column; Run sums every column for
 * the averages. A run ends by writing the averages and the trailer, committing the file and
 * marking the evolver generated. prepare_models decides whether the setup from construction can be
 * reused or must be redone before a run.
 */
#include <ql/errors.hpp>
#include <ql/settings.hpp>
#include <qle/math/randomnumbers/randomtraitparser.hpp>
#include <qle/resultfile/scenarioresultwriter.hpp>
#include <qle/utilities/interruption.hpp>
#include <qle/utilities/sorutil.hpp>
#include <sg/calculations/additionalcalc.hpp>
#include <sg/evolver/evolverfilecalc.hpp>
#include <sg/evolver/multipathgenerator.hpp>

namespace scenariogenerator {

    using QuantLib::Array;
    using QuantLib::Size;

    namespace {

        // Snapshot of the generator's settings, written into the file header.
        QuantLib::ScenarioRandomInfo randomInfo(const QuantLib::IRsgWrapper& rsg) {
            QuantLib::ScenarioRandomInfo info;
            info.type = rsg.type();
            info.subtype =
                QuantLib::RandomTraitParser::transform_to_string(rsg.randomTransformType());
            info.momentMatching = rsg.isMomentMatching();
            info.seed = rsg.seed();
            info.skip = rsg.skip();
            info.sampleNum = rsg.sampleNum();
            return info;
        }

        // the last rows of a run: analytic paths, correlations and the caller's JSON
        void writeTrailer(QuantLib::ScenarioResultWriter& writer, const EsgModel& model,
                          const QuantLib::DatedTimeGrid& grid, const std::string& json) {
            // One analytic path per model over the whole grid, starting from index 0.
            std::vector<Array> analytic;
            for (Size k = 0; k < model.size(); ++k) {
                Array a(grid.size(), 0.0);
                model.processModel(k)->analytic_value(a, grid, 0);
                analytic.push_back(a);
            }
            writer.write_singlepath_custom_data("analytic_data", analytic);
            // The correlation is written as given, at model level, while its Cholesky factor is at
            // factor level. Each is shaped by its own row count.
            const QuantLib::Matrix corr = model.correlation();
            writer.write_array2d_data("correlation", corr, {corr.rows(), corr.rows()});
            const QuantLib::Matrix& chol = model.cholesky_correlation();
            writer.write_array2d_data("correlation_chol", chol, {chol.rows(), chol.rows()});
            writer.write_input_json_data("input_json", json);
        }

    } // namespace

    EvolverFileCalc::EvolverFileCalc(
        const QuantLib::ext::shared_ptr<EsgModel>& model,
        const QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>& rsg,
        const QuantLib::DatedTimeGrid& timeGrid, std::string fileType, std::string filename,
        bool isMomentMatching, const std::vector<QuantLib::ext::shared_ptr<AdditionalCalc>>& calcs)
        : IEvolverBase(model, rsg, timeGrid), fileType_(std::move(fileType)),
          filename_(std::move(filename)), isMomentMatching_(isMomentMatching), calcs_(calcs),
          calcValues_(calcs.begin(), calcs.end()) {
        // Along with the base constructor's set_timeGrid this bumps the counter, so preparedAt_ is
        // non-zero after construction.
        model_->set_location_and_random(timeGrid_, static_cast<Size>(rsg_->seed()));
        preparedAt_ = EsgModel::setup_count();
        preparedDate_ = QuantLib::Settings::instance().evaluationDate();
    }

    // The setup done at construction serves the first run unless the models have been set up
    // for another generation since, or the evaluation date has moved; every later run sets
    // them up again, so that it sees the curves as they are then.
    void EvolverFileCalc::prepare_models() const {
        // preparedAt_ is cleared whatever the outcome, so only the first run can reuse the
        // construction setup and every later run sets up again.
        const bool current = preparedAt_ != 0 && preparedAt_ == EsgModel::setup_count() &&
                             preparedDate_ == QuantLib::Settings::instance().evaluationDate();
        preparedAt_ = 0;
        if (current)
            return;
        // Each re-setup moves the shared counter, and other evolvers holding the same models will
        // then redo their own setup.
        model_->set_location_and_random(timeGrid_, static_cast<Size>(rsg_->seed()));
        model_->set_timeGrid(timeGrid_);
    }

    // Model columns carry an empty type and source name. Calculation columns take their own type
    // and source model.
    QuantLib::ScenarioResultWriter EvolverFileCalc::make_writer(const std::string& target) const {
        std::vector<QuantLib::ScenarioColumnInfo> modelColumns, calcColumns;
        for (const auto& m : model_->models())
            modelColumns.push_back({m->name(), m->model_type(), "", ""});
        for (const auto& c : calcValues_)
            calcColumns.push_back({c->name(), c->model_type(), c->type(), c->source_name()});
        return QuantLib::ScenarioResultWriter(target, modelColumns, randomInfo(*rsg_), timeGrid_,
                                              isMomentMatching_, hashCode_, calcColumns);
    }

    void EvolverFileCalc::generate() const {
        // made first, so that an interrupted run has removed its files when the signal goes
        // back to its owner
        QuantLib::InterruptionGuard guard;
        if (isMomentMatching_)
            generate_momentmatching();
        else
            generate_plain();
    }

    // The part common to both loops: the target and every record field checked before any file
    // exists, the archive staged under a temporary name with its data entry started, every
    // value laid out; each column goes into the file and into its running sum.
    struct EvolverFileCalc::Run : ColumnSink {
        QuantLib::ScenarioResultWriter writer;
        QuantLib::npy_info info;
        std::vector<Array> accumulated;
        Size column = 0;

        // The order matters: staging, template and the start of the data entry all come before any
        // data, and lay_out resets every array before the first scenario.
        Run(const EvolverFileCalc& e, Size columns) : writer(e.make_writer(e.filename_)) {
            writer.stage();
            writer.write_template();
            info = writer.write_data_start();
            e.lay_out();
            accumulated.assign(columns, Array(e.timeGrid_.size(), 0.0));
        }
        void put(const QuantLib::Real* values, Size count) override {
            writer.write_data(values, count, info.fp);
            Array& sum = accumulated[column];
            for (Size i = 0; i < count; ++i)
                sum[i] += values[i];
            // The column index cycles in the order put is called. This relies on each scenario
            // putting exactly the models and then the calculations. For example, with 2 models and
            // 1 calculation the indices go 0, 1, 2, 0, 1, 2.
            column = (column + 1) % accumulated.size();
        }
    };

    void EvolverFileCalc::lay_out() const {
        for (Size k = 0; k < model_->size(); ++k)
            model_->processModel(k)->set_array(timeGrid_);
        for (const auto& c : calcValues_)
            c->set_array(timeGrid_);
    }

    // Calculations are evaluated while their models are flagged calculated. All flags are cleared
    // afterwards so the next scenario recomputes.
    void EvolverFileCalc::evaluate_calcs() const {
        for (const auto& c : calcValues_)
            c->calc_arr(timeGrid_);
        for (const auto& m : model_->models())
            m->set_calculated_flag(false);
        for (const auto& c : calcValues_)
            c->set_calculated_flag(false);
    }

    void EvolverFileCalc::put_calcs(ColumnSink& out) const {
        const Size T = timeGrid_.size();
        for (const auto& c : calcValues_)
            out.put(c->current_path_arr().begin(), T);
    }

    // path[k] is model k's path, and the models are flagged before the calculations read them.
    void EvolverFileCalc::plain_scenario(const QuantLib::MultiPath& path, ColumnSink& out) const {
        const auto& models = model_->models();
        for (const auto& m : models)
            m->set_calculated_flag(true);
        evaluate_calcs();
        for (Size k = 0; k < models.size(); ++k)
            out.put(&*path[k].begin(), timeGrid_.size());
        put_calcs(out);
    }

    void EvolverFileCalc::stage_records(const QuantLib::MultiPath& path,
                                        std::vector<Array>& records) const {
        const auto& models = model_->models();
        for (Size k = 0; k < models.size(); ++k) {
            const auto& m = models[k];
            // A multi-factor model stages its factor array; a single-factor model stages its path
            // itself.
            Array record =
                m->factors() > 1 ? m->current_factor_arr() : Array(path[k].begin(), path[k].end());
            // The first scenario sizes the buffer. Later records must keep that size, because the
            // staging file is read back in fixed-length pieces.
            if (records[k].empty())
                records[k] = Array(record.size());
            QL_REQUIRE(record.size() == records[k].size(),
                       "record size of model " << m->name() << " changed from " << records[k].size()
                                               << " to " << record.size());
            std::copy(record.begin(), record.end(), records[k].begin());
        }
    }

    void EvolverFileCalc::matched_scenario(std::vector<Array>& records, ColumnSink& out) const {
        const auto& models = model_->models();
        for (Size k = 0; k < models.size(); ++k) {
            models[k]->momentmatching(records[k]);
            models[k]->set_calculated_flag(true);
        }
        evaluate_calcs();
        for (const auto& m : models)
            out.put(m->current_path_arr().begin(), timeGrid_.size());
        put_calcs(out);
    }

    void EvolverFileCalc::finish(QuantLib::ScenarioResultWriter& writer) const {
        writeTrailer(writer, *model_, timeGrid_, jsonInput_);
        writer.commit();
        mark_generated();
    }

    void EvolverFileCalc::generate_plain() const {
        // Must precede Run, whose lay_out assumes models set up on this grid.
        prepare_models();
        const Size S = simulNum_;
        Run run(*this, model_->size() + calcValues_.size());

        ProgressTicker ticker(progress_, S);
        MultiPathGeneratorPerformanceNoGSG generator(model_, timeGrid_);
        for (Size s = 0; s < S; ++s) {
            QuantLib::checkInterruption();
            plain_scenario(generator.next_with_rng(*rsg_), run);
            ticker.tick(s + 1);
        }
        run.writer.end_write_data(run.info);

        // With no simulations the division is skipped and the averages stay zero.
        if (S > 0)
            for (Array& a : run.accumulated)
                a /= static_cast<QuantLib::Real>(S);
        run.writer.write_singlepath_custom_data("average_data", run.accumulated);
        finish(run.writer);
        ticker.finish(S);
    }

    // Second pass: the staged records and draws are restored scenario by scenario, each model
    // moment-matches its record, and the results are written.
    void EvolverFileCalc::generate_momentmatching() const {
        prepare_models();
        const Size M = model_->size(), T = timeGrid_.size(), S = simulNum_;
        Run run(*this, M + calcValues_.size());

        // The first pass stages the raw model records so that memory stays flat however
        // many simulations there are; the file is gone as soon as this scope ends.
        QuantLib::sorUtil::StagingFile staging("kestrova_scenario_temp_", ".dat");
        // every model stages at least its path and the draws behind it
        staging.require_space(static_cast<std::uint64_t>(S) * M * 2 * T * sizeof(QuantLib::Real));
        const auto& models = model_->models();
        std::vector<Array> records(M), draws(M);
        // both passes count: the first is as long as the second
        ProgressTicker ticker(progress_, 2 * S);
        MultiPathGeneratorPerformanceNoGSG generator(model_, timeGrid_);
        for (Size s = 0; s < S; ++s) {
            QuantLib::checkInterruption();
            stage_records(generator.next_with_rng(*rsg_), records);
            // Each model writes its record and then its draws. The second pass reads them back in
            // exactly this order.
            for (Size k = 0; k < M; ++k) {
                models[k]->set_calculated_flag(true);
                models[k]->accumulate_current_path_arr();
                draws[k] = models[k]->current_draws();
                staging.write(records[k].begin(), records[k].size());
                staging.write(draws[k].begin(), draws[k].size());
            }
            for (const auto& m : models)
                m->set_calculated_flag(false);
            ticker.tick(s + 1);
        }
        staging.rewind();

        // The pre-matching averages come from the paths accumulated in the first pass.
        std::vector<Array> preMatchingAverage;
        for (const auto& m : models) {
            // With no simulations the factor average is not computed, and the model's average
            // array is taken as it stands.
            if (S > 0)
                m->calculate_factor_aver_path_arr();
            preMatchingAverage.push_back(m->aver_path_arr(0));
        }

        for (Size s = 0; s < S; ++s) {
            QuantLib::checkInterruption();
            // the models hold the last first-pass draws; each scenario gets its own back
            for (Size k = 0; k < M; ++k) {
                // The sizes come from the first pass, so every read takes back exactly what was
                // written.
                staging.read(records[k].begin(), records[k].size());
                staging.read(draws[k].begin(), draws[k].size());
                models[k]->restore_draws(draws[k]);
            }
            matched_scenario(records, run);
            ticker.tick(S + s + 1);
        }
        run.writer.end_write_data(run.info);

        if (S > 0) {
            // The column sums are averaged here, as in the plain loop.
            const QuantLib::Real w = 1.0 / static_cast<QuantLib::Real>(S);
            for (Array& a : run.accumulated)
                a *= w;
        }
        // average_data holds the models' averages before matching. mm_average_data holds the means
        // of every written column after matching, calculations included.
        run.writer.write_singlepath_custom_data("average_data", preMatchingAverage);
        run.writer.write_singlepath_custom_data("mm_average_data", run.accumulated);
        finish(run.writer);
        ticker.finish(2 * S);
    }

} // namespace scenariogenerator
