// The deflator of a run: exp(-integral of the simulated short rate) along each path.
#ifndef kestrova_sg_calculations_deflatorcalc_hpp
#define kestrova_sg_calculations_deflatorcalc_hpp

#include <map>
#include <ql/shared_ptr.hpp>
#include <sg/calculations/additionalcalc.hpp>
#include <sg/process/model/irmodel.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    /*! exp(-integral from 0 to t_i of r) on each path of a rate model, 1 at the first grid
        point: the integral its model simulates with the path (the one an equity or exchange
        rate driven by the model drifts on), so that every price of the run deflated by it is
        a martingale. Constructing one makes the model simulate the integral. Its analytic
        path is the model's curve, P(0, t_i). */
    class DeflatorCalc : public UnaryWrapperCalc {
      public:
        DeflatorCalc(const std::string& name,
                     const QuantLib::ext::shared_ptr<ProcessValue>& rateModel);

        using UnaryWrapperCalc::test_calc_arr;
        //! fails: the deflator reads integrals the run simulates, not a given path
        QuantLib::Array test_calc_arr(const std::vector<QuantLib::Array>& inputs,
                                      const QuantLib::DatedTimeGrid& grid) override;
        QuantLib::Array analytic_path(const QuantLib::DatedTimeGrid& grid) const override;
        std::string model_type() const override { return "DeflatorCalc"; }
        std::string type() const override { return "deflator"; }
        void calculate_path(const QuantLib::Array& path, const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;

        //! "rateModel" -> the rate model's name
        std::map<std::string, std::string> linkedModels() const override;
        const QuantLib::ext::shared_ptr<IR_ProcessModel>& rateModel() const { return rateModel_; }

      private:
        QuantLib::ext::shared_ptr<IR_ProcessModel> rateModel_;
    };

} // namespace scenariogenerator

#endif
