#include <sg/calculations/additionalcalc.hpp>
#include <sg/evolver/evolverfilecalc.hpp>
#include <sg/evolver/multipathgenerator.hpp>
#include <qle/evolver/scenarioresultwriter.hpp>
#include <qle/math/randomnumbers/randomtraitparser.hpp>
#include <qle/utilities/sorutil.hpp>
#include <ql/errors.hpp>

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

    }

    EvolverFileCalc::EvolverFileCalc(const boost::shared_ptr<EsgModel>& model,
                                     const boost::shared_ptr<QuantLib::IRsgWrapper>& rsg,
                                     const QuantLib::DatedTimeGrid& timeGrid,
                                     std::string fileType, std::string filename,
                                     bool isMomentMatching,
                                     const std::vector<boost::shared_ptr<AdditionalCalc> >& calcs)
    : IEvolverBase(model, rsg, timeGrid), fileType_(std::move(fileType)),
      filename_(std::move(filename)), isMomentMatching_(isMomentMatching), calcs_(calcs) {
        for (Size i = 0; i < calcs_.size(); ++i) {
            QL_REQUIRE(calcs_[i], "calculation " << i << " is null");
            calcValues_.push_back(calcs_[i]);
        }
        model_->set_location_and_random(timeGrid_, static_cast<Size>(rsg_->seed()));
    }

    void EvolverFileCalc::prepare_models() const {
        model_->set_location_and_random(timeGrid_, static_cast<Size>(rsg_->seed()));
        model_->set_timeGrid(timeGrid_);
    }

    void EvolverFileCalc::generate() const {
        if (isMomentMatching_)
            generate_momentmatching();
        else
            generate_plain();
    }

    void EvolverFileCalc::generate_plain() const {
        prepare_models();
        const Size M = model_->size(), C = calcValues_.size(), A = M + C, T = timeGrid_.size();
        const Size S = simulNum_;

        std::vector<QuantLib::ScenarioColumnInfo> modelColumns, calcColumns;
        for (Size k = 0; k < M; ++k) {
            const auto& m = model_->processModel(k);
            modelColumns.push_back({m->name(), m->model_type(), "", ""});
        }
        for (const auto& c : calcValues_)
            calcColumns.push_back({c->name(), c->model_type(), c->type(), c->source_name()});

        // checks the directory before any file is made
        QuantLib::ScenarioResultWriter probe(filename_, modelColumns, randomInfo(*rsg_),
                                             timeGrid_, timeGrid_.dates(), isMomentMatching_,
                                             hashCode_, calcColumns);
        QuantLib::sorUtil::AtomicOutputFile output(filename_);
        QuantLib::ScenarioResultWriter writer(output.temporaryName(), modelColumns,
                                              randomInfo(*rsg_), timeGrid_, timeGrid_.dates(),
                                              isMomentMatching_, hashCode_, calcColumns);
        writer.write_template();
        QuantLib::npy_info info = writer.write_data_start();

        for (Size k = 0; k < M; ++k)
            model_->processModel(k)->set_array(timeGrid_);
        for (const auto& c : calcValues_)
            c->set_array(timeGrid_);
        std::vector<Array> accumulated(A, Array(T, 0.0));

        MultiPathGeneratorPerformanceNoGSG generator(model_, timeGrid_);
        const auto& models = model_->models();
        for (Size s = 0; s < S; ++s) {
            const QuantLib::MultiPath& path = generator.next_with_rng(*rsg_);
            for (const auto& m : models)
                m->set_calculated_flag(true);
            for (const auto& c : calcValues_)
                c->calc_arr(timeGrid_);
            for (const auto& m : models)
                m->set_calculated_flag(false);
            for (const auto& c : calcValues_)
                c->set_calculated_flag(false);
            for (Size k = 0; k < M; ++k) {
                const QuantLib::Real* column = &*path[k].begin();
                writer.write_data(column, T, info.fp);
                Array& acc = accumulated[k];
                for (Size i = 0; i < T; ++i)
                    acc[i] += column[i];
            }
            for (Size c = 0; c < C; ++c) {
                const Array& column = calcValues_[c]->current_path_arr();
                writer.write_data(column, T, info.fp);
                Array& acc = accumulated[M + c];
                for (Size i = 0; i < T; ++i)
                    acc[i] += column[i];
            }
        }
        writer.end_write_data(info);

        if (S > 0)
            for (Array& a : accumulated)
                a /= static_cast<QuantLib::Real>(S);
        writer.write_singlepath_custom_data("average_data", accumulated);
        writeTrailer(writer, *model_, timeGrid_, jsonInput_);
        output.commit();
        mark_generated();
    }

    void EvolverFileCalc::generate_momentmatching() const {
        prepare_models();
        const Size M = model_->size(), C = calcValues_.size(), A = M + C, T = timeGrid_.size();
        const Size S = simulNum_;

        std::vector<QuantLib::ScenarioColumnInfo> modelColumns, calcColumns;
        for (Size k = 0; k < M; ++k) {
            const auto& m = model_->processModel(k);
            modelColumns.push_back({m->name(), m->model_type(), "", ""});
        }
        for (const auto& c : calcValues_)
            calcColumns.push_back({c->name(), c->model_type(), c->type(), c->source_name()});

        QuantLib::ScenarioResultWriter probe(filename_, modelColumns, randomInfo(*rsg_),
                                             timeGrid_, timeGrid_.dates(), isMomentMatching_,
                                             hashCode_, calcColumns);
        QuantLib::sorUtil::AtomicOutputFile output(filename_);
        QuantLib::ScenarioResultWriter writer(output.temporaryName(), modelColumns,
                                              randomInfo(*rsg_), timeGrid_, timeGrid_.dates(),
                                              isMomentMatching_, hashCode_, calcColumns);
        writer.write_template();
        QuantLib::npy_info info = writer.write_data_start();

        for (Size k = 0; k < M; ++k)
            model_->processModel(k)->set_array(timeGrid_);
        for (const auto& c : calcValues_)
            c->set_array(timeGrid_);
        std::vector<Array> accumulated(A, Array(T, 0.0));

        // The first pass stages the raw model records so that memory stays flat however
        // many simulations there are; the file is gone as soon as this scope ends.
        QuantLib::sorUtil::StagingFile staging("kestrova_scenario_temp_", ".dat");
        const auto& models = model_->models();
        std::vector<Array> records(M);
        std::vector<Size> recordSize(M, 0);
        MultiPathGeneratorPerformanceNoGSG generator(model_, timeGrid_);
        for (Size s = 0; s < S; ++s) {
            const QuantLib::MultiPath& path = generator.next_with_rng(*rsg_);
            for (Size k = 0; k < M; ++k) {
                const auto& m = models[k];
                if (m->factors() > 1)
                    records[k] = m->current_factor_arr();
                else
                    records[k] = Array(path[k].begin(), path[k].end());
                if (s == 0)
                    recordSize[k] = records[k].size();
                QL_REQUIRE(records[k].size() == recordSize[k],
                           "record size of model " << m->name() << " changed from "
                                                   << recordSize[k] << " to "
                                                   << records[k].size());
                m->set_calculated_flag(true);
                m->accumulate_current_path_arr();
            }
            for (Size k = 0; k < M; ++k)
                staging.write(records[k].begin(), records[k].size());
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

        for (Size k = 0; k < M; ++k)
            records[k] = Array(recordSize[k], 0.0);
        for (Size s = 0; s < S; ++s) {
            for (Size k = 0; k < M; ++k)
                staging.read(records[k].begin(), recordSize[k]);
            for (Size k = 0; k < M; ++k) {
                models[k]->momentmatching(records[k]);
                models[k]->set_calculated_flag(true);
            }
            for (const auto& c : calcValues_)
                c->calc_arr(timeGrid_);
            for (const auto& m : models)
                m->set_calculated_flag(false);
            for (const auto& c : calcValues_)
                c->set_calculated_flag(false);
            for (Size k = 0; k < A; ++k) {
                const Array& column =
                    k < M ? models[k]->current_path_arr() : calcValues_[k - M]->current_path_arr();
                writer.write_data(column, T, info.fp);
                Array& acc = accumulated[k];
                for (Size i = 0; i < T; ++i)
                    acc[i] += column[i];
            }
        }
        writer.end_write_data(info);

        if (S > 0) {
            const QuantLib::Real w = 1.0 / static_cast<QuantLib::Real>(S);
            for (Array& a : accumulated)
                a *= w;
        }
        writer.write_singlepath_custom_data("average_data", preMatchingAverage);
        writer.write_singlepath_custom_data("mm_average_data", accumulated);
        writeTrailer(writer, *model_, timeGrid_, jsonInput_);
        output.commit();
        mark_generated();
    }

}
