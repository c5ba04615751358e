#include <ql/errors.hpp>
#include <ql/settings.hpp>
#include <qle/evolver/scenarioresultwriter.hpp>
#include <qle/math/randomnumbers/randomtraitparser.hpp>
#include <qle/utilities/sorutil.hpp>
#include <sg/calculations/additionalcalc.hpp>
#include <sg/evolver/evolverfilecalc.hpp>
#include <sg/evolver/multipathgenerator.hpp>

namespace scenariogenerator {

    using QuantLib::Array;
    using QuantLib::Size;

    namespace {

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
            std::vector<Array> analytic;
            for (Size k = 0; k < model.size(); ++k) {
                Array a(grid.size(), 0.0);
                model.processModel(k)->analytic_value(a, grid, 0);
                analytic.push_back(a);
            }
            writer.write_singlepath_custom_data("analytic_data", analytic);
            const QuantLib::Matrix corr = model.correlation();
            writer.write_array2d_data("correlation", corr, {corr.rows(), corr.rows()});
            const QuantLib::Matrix& chol = model.cholesky_correlation();
            writer.write_array2d_data("correlation_chol", chol, {chol.rows(), chol.rows()});
            writer.write_input_json_data("input_json", json);
        }

    } // namespace

    EvolverFileCalc::EvolverFileCalc(const boost::shared_ptr<EsgModel>& model,
                                     const boost::shared_ptr<QuantLib::IRsgWrapper>& rsg,
                                     const QuantLib::DatedTimeGrid& timeGrid, std::string fileType,
                                     std::string filename, bool isMomentMatching,
                                     const std::vector<boost::shared_ptr<AdditionalCalc>>& calcs)
        : IEvolverBase(model, rsg, timeGrid), fileType_(std::move(fileType)),
          filename_(std::move(filename)), isMomentMatching_(isMomentMatching), calcs_(calcs),
          calcValues_(calcs.begin(), calcs.end()) {
        model_->set_location_and_random(timeGrid_, static_cast<Size>(rsg_->seed()));
        preparedAt_ = EsgModel::setup_count();
        preparedDate_ = QuantLib::Settings::instance().evaluationDate();
    }

    // The setup done at construction serves the first run unless the models have been set up
    // for another generation since, or the evaluation date has moved; every later run sets
    // them up again, so that it sees the curves as they are then.
    void EvolverFileCalc::prepare_models() const {
        const bool current = preparedAt_ != 0 && preparedAt_ == EsgModel::setup_count() &&
                             preparedDate_ == QuantLib::Settings::instance().evaluationDate();
        preparedAt_ = 0;
        if (current)
            return;
        model_->set_location_and_random(timeGrid_, static_cast<Size>(rsg_->seed()));
        model_->set_timeGrid(timeGrid_);
    }

    QuantLib::ScenarioResultWriter EvolverFileCalc::make_writer() const {
        std::vector<QuantLib::ScenarioColumnInfo> modelColumns, calcColumns;
        for (const auto& m : model_->models())
            modelColumns.push_back({m->name(), m->model_type(), "", ""});
        for (const auto& c : calcValues_)
            calcColumns.push_back({c->name(), c->model_type(), c->type(), c->source_name()});
        return QuantLib::ScenarioResultWriter(filename_, modelColumns, randomInfo(*rsg_), timeGrid_,
                                              isMomentMatching_, hashCode_, calcColumns);
    }

    void EvolverFileCalc::generate() const {
        if (isMomentMatching_)
            generate_momentmatching();
        else
            generate_plain();
    }

    namespace {

        // Writes one column of the current simulation and adds it to the column's running sum.
        void writeColumn(QuantLib::ScenarioResultWriter& writer, QuantLib::npy_info& info,
                         const QuantLib::Real* column, Size T, Array& accumulated) {
            writer.write_data(column, T, info.fp);
            for (Size i = 0; i < T; ++i)
                accumulated[i] += column[i];
        }

    } // namespace

    // The part common to both loops: the target and every record field checked before any file
    // exists, the archive staged under a temporary name with its data entry started, every
    // value laid out.
    struct EvolverFileCalc::Run {
        QuantLib::ScenarioResultWriter writer;
        QuantLib::npy_info info;
        std::vector<Array> accumulated;

        Run(const EvolverFileCalc& e, Size columns) : writer(e.make_writer()) {
            writer.stage();
            writer.write_template();
            info = writer.write_data_start();
            for (Size k = 0; k < e.model_->size(); ++k)
                e.model_->processModel(k)->set_array(e.timeGrid_);
            for (const auto& c : e.calcValues_)
                c->set_array(e.timeGrid_);
            accumulated.assign(columns, Array(e.timeGrid_.size(), 0.0));
        }
    };

    void EvolverFileCalc::evaluate_calcs() const {
        for (const auto& c : calcValues_)
            c->calc_arr(timeGrid_);
        for (const auto& m : model_->models())
            m->set_calculated_flag(false);
        for (const auto& c : calcValues_)
            c->set_calculated_flag(false);
    }

    void EvolverFileCalc::write_calcs(Run& run) const {
        const Size M = model_->size(), T = timeGrid_.size();
        for (Size c = 0; c < calcValues_.size(); ++c)
            writeColumn(run.writer, run.info, calcValues_[c]->current_path_arr().begin(), T,
                        run.accumulated[M + c]);
    }

    void EvolverFileCalc::finish(Run& run) const {
        writeTrailer(run.writer, *model_, timeGrid_, jsonInput_);
        run.writer.commit();
        mark_generated();
    }

    void EvolverFileCalc::generate_plain() const {
        prepare_models();
        const Size M = model_->size(), T = timeGrid_.size(), S = simulNum_;
        Run run(*this, M + calcValues_.size());

        MultiPathGeneratorPerformanceNoGSG generator(model_, timeGrid_);
        const auto& models = model_->models();
        for (Size s = 0; s < S; ++s) {
            const QuantLib::MultiPath& path = generator.next_with_rng(*rsg_);
            for (const auto& m : models)
                m->set_calculated_flag(true);
            evaluate_calcs();
            for (Size k = 0; k < M; ++k)
                writeColumn(run.writer, run.info, &*path[k].begin(), T, run.accumulated[k]);
            write_calcs(run);
        }
        run.writer.end_write_data(run.info);

        if (S > 0)
            for (Array& a : run.accumulated)
                a /= static_cast<QuantLib::Real>(S);
        run.writer.write_singlepath_custom_data("average_data", run.accumulated);
        finish(run);
    }

    void EvolverFileCalc::generate_momentmatching() const {
        prepare_models();
        const Size M = model_->size(), T = timeGrid_.size(), S = simulNum_;
        Run run(*this, M + calcValues_.size());

        // The first pass stages the raw model records so that memory stays flat however
        // many simulations there are; the file is gone as soon as this scope ends.
        QuantLib::sorUtil::StagingFile staging("kestrova_scenario_temp_", ".dat");
        const auto& models = model_->models();
        std::vector<Size> recordSize(M, 0);
        MultiPathGeneratorPerformanceNoGSG generator(model_, timeGrid_);
        for (Size s = 0; s < S; ++s) {
            const QuantLib::MultiPath& path = generator.next_with_rng(*rsg_);
            for (Size k = 0; k < M; ++k) {
                const auto& m = models[k];
                // a one-factor record is the model's path itself: staged without a copy
                Array factors;
                const QuantLib::Real* record = &*path[k].begin();
                Size size = path[k].length();
                if (m->factors() > 1) {
                    factors = m->current_factor_arr();
                    record = factors.begin();
                    size = factors.size();
                }
                if (s == 0)
                    recordSize[k] = size;
                QL_REQUIRE(size == recordSize[k], "record size of model "
                                                      << m->name() << " changed from "
                                                      << recordSize[k] << " to " << size);
                m->set_calculated_flag(true);
                m->accumulate_current_path_arr();
                staging.write(record, size);
            }
            for (const auto& m : models)
                m->set_calculated_flag(false);
        }
        staging.rewind();

        std::vector<Array> preMatchingAverage;
        for (const auto& m : models) {
            if (S > 0)
                m->calculate_factor_aver_path_arr();
            preMatchingAverage.push_back(m->aver_path_arr(0));
        }

        std::vector<Array> records(M);
        for (Size k = 0; k < M; ++k)
            records[k] = Array(recordSize[k], 0.0);
        for (Size s = 0; s < S; ++s) {
            for (Size k = 0; k < M; ++k)
                staging.read(records[k].begin(), recordSize[k]);
            for (Size k = 0; k < M; ++k) {
                models[k]->momentmatching(records[k]);
                models[k]->set_calculated_flag(true);
            }
            evaluate_calcs();
            for (Size k = 0; k < M; ++k)
                writeColumn(run.writer, run.info, models[k]->current_path_arr().begin(), T,
                            run.accumulated[k]);
            write_calcs(run);
        }
        run.writer.end_write_data(run.info);

        if (S > 0) {
            const QuantLib::Real w = 1.0 / static_cast<QuantLib::Real>(S);
            for (Array& a : run.accumulated)
                a *= w;
        }
        run.writer.write_singlepath_custom_data("average_data", preMatchingAverage);
        run.writer.write_singlepath_custom_data("mm_average_data", run.accumulated);
        finish(run);
    }

} // namespace scenariogenerator
