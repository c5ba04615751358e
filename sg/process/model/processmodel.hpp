// The base of the simulated models: factors, values on a path, evolution on a grid.
#ifndef kestrova_sg_process_model_processmodel_hpp
#define kestrova_sg_process_model_processmodel_hpp

#include <map>
#include <ql/math/array.hpp>
#include <ql/math/matrix.hpp>
#include <ql/methods/montecarlo/multipath.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/stochasticprocess.hpp>
#include <ql/termstructures/yieldtermstructure.hpp>
#include <qle/time/timegrid.hpp>
#include <set>
#include <sg/processvalue.hpp>
#include <string>
#include <utility>
#include <vector>

namespace scenariogenerator {

    //! A named diagnostic series of a model.
    struct DebugPrintInfo {
        DebugPrintInfo(std::string name, std::vector<QuantLib::Real> values)
            : name(std::move(name)), values(std::move(values)) {}
        std::string name;
        std::vector<QuantLib::Real> values;
    };

    //! A simulated model: turns standard normal draws into a path of its state variable.
    /*! The generation loop drives it as: process_list -> set_model_internal_random ->
        set_timeGrid -> set_array -> per simulation evolve_all (and, for moment-matched
        runs, accumulate_current_path_arr / momentmatching). Accumulation and moment
        matching run on const models, hence the mutable arrays. */
    class ProcessModel : public ProcessValue {
      public:
        ProcessModel(const std::string& name, std::string model_type);

        QuantLib::Array analytic_path(const QuantLib::DatedTimeGrid& grid) const override;
        std::string model_type() const override { return model_type_; }
        std::string source_name() const override { return std::string(); }
        std::string type() const override { return std::string(); }
        QuantLib::Size source_num() const override { return 0; }
        void set_array(const QuantLib::DatedTimeGrid& grid) override;

        //! the initial curves by role, as a market-consistency check reads them
        typedef std::map<std::string, QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>>
            Curves;

        virtual QuantLib::Size factors() const = 0;
        /*! The models of the same run this one drifts on, by role ("rateModel",
            "domesticRateModel", "foreignRateModel") to model name; none by default. */
        virtual std::map<std::string, std::string> linkedModels() const { return {}; }
        /*! The initial curves the model is priced against: "discount" (P(0, t) of the
            model's own currency) and, for a traded price, "dividend" (the dividend curve;
            the foreign curve of an exchange rate). None by default. */
        virtual Curves initialCurves() const { return {}; }
        //! this model's value at grid index t of the multipath
        virtual QuantLib::Real value(const QuantLib::MultiPath& path, QuantLib::Size t) const = 0;
        //! per-grid precomputation before a generation
        virtual void set_timeGrid(const QuantLib::DatedTimeGrid& grid) const = 0;
        virtual void
        set_result_array_ptr(const QuantLib::ext::shared_ptr<QuantLib::Array>& result,
                             const std::vector<std::pair<std::string, QuantLib::Size>>& info) const;
        virtual void save_calibrated_parameter(const std::string& filename) const;
        virtual void analytic_value(QuantLib::Array& out, const QuantLib::DatedTimeGrid& grid,
                                    int flag) const;
        virtual std::vector<std::vector<QuantLib::Real>>
            test_generate(QuantLib::Size, QuantLib::Size, QuantLib::Size, QuantLib::Size) const;
        virtual std::vector<DebugPrintInfo>
        debug_value_print(const QuantLib::DatedTimeGrid& grid) const;
        //! appends the model's process and records its place in the multipath and sequence
        virtual void
        process_list(std::vector<QuantLib::ext::shared_ptr<QuantLib::StochasticProcess>>& list,
                     QuantLib::Size location, QuantLib::Size randomIndex);
        virtual void set_model_internal_random(const QuantLib::DatedTimeGrid& grid,
                                               QuantLib::Size seed);
        virtual void momentmatching(QuantLib::Array& path) const;
        virtual void accumulate_current_path_arr() const;
        virtual void calculate_factor_aver_path_arr() const;
        virtual const QuantLib::Array& accumulated_path_arr(QuantLib::Size factor) const;
        virtual const QuantLib::Array& aver_path_arr(QuantLib::Size factor) const;
        virtual void set_aver_path_arr(QuantLib::Size factor, const QuantLib::Array& arr) const;
        virtual QuantLib::Array current_factor_arr() const;
        /*! The draws behind the current path, factor after factor. A path staged and read
            back later is given its own draws again with restore_draws, so that whatever is
            derived from them (bond returns) belongs to that path. */
        QuantLib::Array current_draws() const;
        void restore_draws(const QuantLib::Array& draws) const;
        /*! Draws are standard normal, already correlated, stored factor by factor:
            the draw of factor f for step i is at (random_index_ + f) * (grid size - 1) + i. */
        virtual void evolve_all(const QuantLib::DatedTimeGrid& grid, const std::vector<double>& rnd,
                                QuantLib::Size nModels, QuantLib::MultiPath& path) const;
        virtual void evolve_all(const QuantLib::DatedTimeGrid& grid,
                                const std::vector<double>& rnd1, const std::vector<double>& rnd2,
                                const std::vector<double>& rnd3, QuantLib::Size nModels,
                                QuantLib::MultiPath& path) const;
        virtual void evolve_all(const QuantLib::DatedTimeGrid& grid,
                                std::vector<std::vector<double>>& rnd, QuantLib::Size nModels,
                                QuantLib::MultiPath& path) const;

        /*! Called with the models of a run, in order, and the correlation of their first
            factors when the run is set up: a model that reads another checks it is there. */
        virtual void link_run(const std::vector<QuantLib::ext::shared_ptr<ProcessModel>>& models,
                              const QuantLib::Matrix& correlation) {}
        /*! sigma of the price over each step of the grid (entry i: the step from t_i), for a
            model that drifts under this price's measure; fails for a model without one */
        virtual std::vector<QuantLib::Real>
        step_volatilities(const QuantLib::DatedTimeGrid& grid) const;

        void add_debug_print_list(const std::string& name) { debug_print_list_.insert(name); }

        const QuantLib::ext::shared_ptr<QuantLib::StochasticProcess>& process() const {
            return process_;
        }
        QuantLib::Size location() const { return location_; }
        QuantLib::Size random_index() const { return random_index_; }
        QuantLib::Size path_count() const { return path_count_; }
        const QuantLib::Array& analytic_path_arr() const { return analytic_path_arr_; }
        const QuantLib::Array& random_arr() const { return random_arr_; }

      protected:
        //! the arrays holding the draws of the current path, one per factor that keeps them
        virtual std::vector<QuantLib::Array*> draw_arrays() const;
        //! the usual process_list: appends process_ and takes the location and random index
        void
        register_process(std::vector<QuantLib::ext::shared_ptr<QuantLib::StochasticProcess>>& list,
                         QuantLib::Size location, QuantLib::Size randomIndex);
        //! the usual value: this model's path in the multipath at t, bounds-checked
        QuantLib::Real path_value(const QuantLib::MultiPath& path, QuantLib::Size t) const;

        std::string model_type_;
        QuantLib::ext::shared_ptr<QuantLib::StochasticProcess> process_;
        QuantLib::Size location_ = 0;
        QuantLib::Size random_index_ = 0;
        mutable QuantLib::Array accumulated_path_arr_;
        mutable QuantLib::Size path_count_ = 0;
        mutable QuantLib::Array aver_path_arr_;
        mutable QuantLib::Array analytic_path_arr_;
        //! entry i + 1 holds the draw of the step from grid point i to i + 1
        mutable QuantLib::Array random_arr_;
        std::set<std::string> debug_print_list_;
    };

} // namespace scenariogenerator

#endif
