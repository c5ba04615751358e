// The scenario generator's common interface, progress reporting and static calculations.
#ifndef kestrova_sg_evolver_evolverbase_hpp
#define kestrova_sg_evolver_evolverbase_hpp

#include <chrono>
#include <functional>
#include <ql/math/array.hpp>
#include <ql/shared_ptr.hpp>
#include <qle/math/randomnumbers/rsgwrapper.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/evolver/esgmodel.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    //! Statistics over all simulations of a column without an argument.
    enum StaticCalcNoArgType { Mean = 0, StdDev = 1, Min = 2, Max = 3 };
    //! Statistics over all simulations of a column with one argument (e.g. a percentile).
    enum StaticCalcSingleArgType { Percentile = 0 };

    //! A scenario generation over a model set, a random sequence generator and a time grid.
    /*! Results are read back from what the generation produces (the result file); the
        in-memory accessors answer empty. Built by EvolverFactory, which validates the model
        set, the generator and the grid. */
    class IEvolverBase {
      public:
        IEvolverBase(QuantLib::ext::shared_ptr<EsgModel> model,
                     QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper> rsg,
                     const QuantLib::DatedTimeGrid& timeGrid);
        virtual ~IEvolverBase() = default;

        virtual std::vector<QuantLib::Array> multipath(QuantLib::Size) const { return {}; }
        virtual std::vector<QuantLib::Real> multipath_t_pos(QuantLib::Size, QuantLib::Size) const {
            return {};
        }
        virtual std::vector<QuantLib::Real> statistics_noArg(StaticCalcNoArgType) { return {}; }
        virtual std::vector<QuantLib::Real> statistics_singleArg(StaticCalcSingleArgType, double) {
            return {};
        }
        virtual std::vector<QuantLib::Array> modelpath(QuantLib::Size) { return {}; }
        virtual void generate() const = 0;

        //! (scenarios done, scenarios of the run)
        typedef std::function<void(QuantLib::Size, QuantLib::Size)> Progress;
        /*! Called while a run goes on, at most about ten times a second, and once when its
            last scenario is done; empty: nobody is told. */
        void setProgress(Progress progress) { progress_ = std::move(progress); }

        void setHashCode(const std::string& hashCode) { hashCode_ = hashCode; }
        void setJsonInput(const std::string& jsonInput) { jsonInput_ = jsonInput; }
        const std::string& hashCode() const { return hashCode_; }
        const std::string& jsonInput() const { return jsonInput_; }
        bool generated() const { return generated_; }
        const std::string& timeStamp() const { return timeStamp_; }
        QuantLib::Size simulNum() const { return simulNum_; }
        QuantLib::Size timeGridSize() const { return timeGridSize_; }
        QuantLib::Size modelNum() const { return modelNum_; }
        const QuantLib::ext::shared_ptr<EsgModel>& model() const { return model_; }
        const QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>& rsg() const { return rsg_; }
        const QuantLib::DatedTimeGrid& timeGrid() const { return timeGrid_; }

      protected:
        //! records a completed run
        void mark_generated() const;

        //! tells progress_ about a run of \p total scenarios, no more than ten times a second
        class ProgressTicker {
          public:
            ProgressTicker(const Progress& progress, QuantLib::Size total);
            void tick(QuantLib::Size done) {
                if (progress_ && std::chrono::steady_clock::now() >= next_)
                    report(done);
            }
            //! the last report, whatever the time
            void finish(QuantLib::Size done) {
                if (progress_)
                    progress_(done, total_);
            }

          private:
            void report(QuantLib::Size done);
            const Progress& progress_;
            QuantLib::Size total_;
            std::chrono::steady_clock::time_point next_;
        };
        Progress progress_;

        QuantLib::ext::shared_ptr<EsgModel> model_;
        QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper> rsg_;
        QuantLib::DatedTimeGrid timeGrid_;
        mutable bool generated_ = false;
        mutable std::string timeStamp_;
        QuantLib::Size timeGridSize_;
        QuantLib::Size modelNum_;
        QuantLib::Size simulNum_;
        std::string hashCode_;
        std::string jsonInput_;
    };

} // namespace scenariogenerator

#endif
