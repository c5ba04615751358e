// The two-factor short-rate base: per-factor paths, accumulations and averages.
#ifndef kestrova_sg_process_model_ir2factormodel_hpp
#define kestrova_sg_process_model_ir2factormodel_hpp

#include <qle/termstructures/precalculatedcurve.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/process/model/irmodel.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    //! Two-factor models: per-factor paths, accumulations and averages.
    class IR_2FactorModel : public IR_ProcessModel {
      public:
        QuantLib::Size factors() const override { return 2; }
        void set_array(const QuantLib::DatedTimeGrid& grid) override;
        void accumulate_current_path_arr() const override;
        void calculate_factor_aver_path_arr() const override;
        //! factor 1 is x, factor 2 is y, anything else the model's own path
        const QuantLib::Array& accumulated_path_arr(QuantLib::Size factor) const override;
        const QuantLib::Array& aver_path_arr(QuantLib::Size factor) const override;
        void set_aver_path_arr(QuantLib::Size factor, const QuantLib::Array& arr) const override;
        //! the model's path, then x, then y
        QuantLib::Array current_factor_arr() const override;
        //! the generic two-factor path through the process's indexed evolve
        void evolve_all(const QuantLib::DatedTimeGrid& grid, const std::vector<double>& rnd,
                        QuantLib::Size nModels, QuantLib::MultiPath& path) const override;
        using ProcessModel::evolve_all;

        //! maps a process state (x, y) at grid index t and time to the path value
        virtual QuantLib::Real value(const QuantLib::Array& state, QuantLib::Size t,
                                     QuantLib::Time time) const;
        using ProcessModel::value;

        //! FittingSpot, FittingForward, FittingDiscount (no process-model entries)
        std::vector<DebugPrintInfo>
        debug_value_print_termstructure(const QuantLib::DatedTimeGrid& grid,
                                        const QuantLib::PrecalculatedCurve& curve) const;

        const QuantLib::Array& x_path_arr() const { return x_path_arr_; }
        const QuantLib::Array& y_path_arr() const { return y_path_arr_; }
        const QuantLib::Array& random_arr2() const { return random_arr2_; }

      protected:
        IR_2FactorModel(const std::string& name, const std::string& model_type);
        std::vector<QuantLib::Array*> draw_arrays() const override;
        mutable QuantLib::Array x_path_arr_, y_path_arr_;
        mutable QuantLib::Array x_accumulated_path_arr_, y_accumulated_path_arr_;
        mutable QuantLib::Array x_aver_path_arr_, y_aver_path_arr_;
        mutable QuantLib::Array random_arr2_;
    };

} // namespace scenariogenerator

#endif
