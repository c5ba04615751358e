// Models of traded prices: equity under geometric Brownian motion or Heston stochastic
// variance, exchange rates under Garman-Kohlhagen.
#ifndef kestrova_sg_process_model_equitymodels_hpp
#define kestrova_sg_process_model_equitymodels_hpp

#include <ql/handle.hpp>
#include <ql/quote.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/termstructures/volatility/equityfx/blackvoltermstructure.hpp>
#include <ql/termstructures/yieldtermstructure.hpp>
#include <qle/processes/generalizedblackscholesprocess2.hpp>
#include <qle/processes/hestonprocessext.hpp>
#include <sg/process/model/processmodel.hpp>
#include <sg/process/model/steprate.hpp>

namespace scenariogenerator {

    //! One-factor price model driven by a one-dimensional process of the engine.
    class Equity_1FactorModel : public ProcessModel {
      public:
        QuantLib::Size factors() const override { return 1; }
        QuantLib::Real value(const QuantLib::MultiPath& path, QuantLib::Size t) const override;
        using ProcessModel::evolve_all;
        /*! On the curves, the process's step. On a simulated rate: ln x moves over each step by
            the risk-free rate's integral less the dividend (foreign) rate's, less sigma^2 dt / 2,
            plus sigma sqrt(dt) z; the same integrals deflate the run, so x deflated is a
            martingale on any grid. */
        void evolve_all(const QuantLib::DatedTimeGrid& grid, const std::vector<double>& rnd,
                        QuantLib::Size nModels, QuantLib::MultiPath& path) const override;
        std::map<std::string, std::string> linkedModels() const override;
        void link_run(const std::vector<QuantLib::ext::shared_ptr<ProcessModel>>& models,
                      const QuantLib::Matrix& correlation) override;
        //! the volatility of each step; the volatility must not depend on the price
        std::vector<QuantLib::Real>
        step_volatilities(const QuantLib::DatedTimeGrid& grid) const override;
        //! true when a simulated short rate replaces a curve in the drift
        bool on_simulated_rates() const { return riskFree_.model() || dividend_.model(); }

        //! out[i] = x0 Q(t_i) / P(t_i), the forward of the price on the two curves
        static void forward_path(QuantLib::Array& out, const QuantLib::DatedTimeGrid& grid,
                                 QuantLib::Real x0, const QuantLib::YieldTermStructure& riskFree,
                                 const QuantLib::YieldTermStructure& dividend);

      protected:
        Equity_1FactorModel(const std::string& name, const std::string& model_type,
                            std::string riskFreeRole, std::string dividendRole);
        //! sets process_ and the typed pointer the steps use
        void
        set_process(const QuantLib::ext::shared_ptr<QuantLib::BlackScholesGridProcess>& process);
        //! the per-step rates of the curves and volatilities, for the steps on simulated rates
        void set_step_rates(const QuantLib::DatedTimeGrid& grid,
                            const QuantLib::YieldTermStructure& riskFree,
                            const QuantLib::YieldTermStructure& dividend) const;

        QuantLib::ext::shared_ptr<QuantLib::BlackScholesGridProcess> process1d_;
        StepRate riskFree_, dividend_;
        //! sigma per step when it does not depend on the price, else empty
        mutable std::vector<QuantLib::Real> stepSigma_;
    };

    //! Two-factor price model (price and a second state, e.g. the variance).
    class Equity_2FactorModel : public ProcessModel {
      public:
        QuantLib::Size factors() const override { return 2; }
        QuantLib::Real value(const QuantLib::MultiPath& path, QuantLib::Size t) const override;
        void set_array(const QuantLib::DatedTimeGrid& grid) override;
        std::vector<std::vector<QuantLib::Real>> test_generate(QuantLib::Size, QuantLib::Size,
                                                               QuantLib::Size,
                                                               QuantLib::Size) const override {
            return {};
        }
        using ProcessModel::evolve_all;
        void evolve_all(const QuantLib::DatedTimeGrid& grid, const std::vector<double>& rnd,
                        QuantLib::Size nModels, QuantLib::MultiPath& path) const override;

        //! the path value of a process state: the price
        virtual QuantLib::Real value(const QuantLib::Array& state, QuantLib::Size t,
                                     QuantLib::Real time) const {
            return state[0];
        }
        //! draws of the second factor, entry i + 1 for the step from grid point i
        const QuantLib::Array& random_arr2() const { return random_arr2_; }

      protected:
        Equity_2FactorModel(const std::string& name, const std::string& model_type);
        std::vector<QuantLib::Array*> draw_arrays() const override;
        //! one step of the process from grid point index - 1 to index
        virtual QuantLib::Array evolve_step(QuantLib::Time t0, const QuantLib::Array& x0,
                                            QuantLib::Time dt, const QuantLib::Array& dw,
                                            QuantLib::Size index) const = 0;

        mutable QuantLib::Array random_arr2_;
    };

    //! Equity under geometric Brownian motion ("GBM" on given curves, "GBMCONST" on flat ones).
    class GeneralizedBlackScholes_Model : public Equity_1FactorModel {
      public:
        GeneralizedBlackScholes_Model(
            const std::string& name, const std::string& model_type, QuantLib::Real x0,
            const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& dividendTS,
            const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& riskFreeTS,
            const QuantLib::ext::shared_ptr<QuantLib::BlackVolTermStructure>& blackVolTS,
            const QuantLib::ext::shared_ptr<ProcessModel>& rateModel =
                QuantLib::ext::shared_ptr<ProcessModel>());

        void set_timeGrid(const QuantLib::DatedTimeGrid& grid) const override;
        void analytic_value(QuantLib::Array& out, const QuantLib::DatedTimeGrid& grid,
                            int flag) const override;

        QuantLib::Real x0() const { return x0_; }
        Curves initialCurves() const override {
            return {{"discount", riskFreeTS_}, {"dividend", dividendTS_}};
        }
        //! the short-rate model the price drifts on; null when it drifts on its curve
        const QuantLib::ext::shared_ptr<IR_ProcessModel>& rateModel() const {
            return riskFree_.model();
        }
        const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& riskFreeTS() const {
            return riskFreeTS_;
        }
        const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& dividendTS() const {
            return dividendTS_;
        }
        const QuantLib::ext::shared_ptr<QuantLib::BlackVolTermStructure>& blackVolTS() const {
            return blackVolTS_;
        }

      private:
        QuantLib::Real x0_;
        QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure> riskFreeTS_, dividendTS_;
        QuantLib::ext::shared_ptr<QuantLib::BlackVolTermStructure> blackVolTS_;
        QuantLib::ext::shared_ptr<QuantLib::GeneralizedBlackScholesProcess3> process3_;
    };

    //! GBM on flat curves and a constant volatility ("GBMCONST").
    /*! The risk-free and dividend curves are flat at \p rf and \p div, annually compounded
        Actual/365 (Fixed), and the volatility is \p vol on the null calendar, all from the
        evaluation date. rf(), div() and vol() are the inputs as given: recovering them from
        the curves would return them only up to rounding. */
    class GBMConst_Model : public GeneralizedBlackScholes_Model {
      public:
        GBMConst_Model(const std::string& name, QuantLib::Real x0, QuantLib::Real rf,
                       QuantLib::Real div, QuantLib::Real vol);

        QuantLib::Real rf() const { return rf_; }
        QuantLib::Real div() const { return div_; }
        QuantLib::Real vol() const { return vol_; }

      private:
        struct FlatInputs;
        static FlatInputs flat_inputs(QuantLib::Real rf, QuantLib::Real div, QuantLib::Real vol);
        GBMConst_Model(const std::string& name, QuantLib::Real x0, QuantLib::Real rf,
                       QuantLib::Real div, QuantLib::Real vol, const FlatInputs& in);

        QuantLib::Real rf_, div_, vol_;
    };

    //! Exchange rate under Garman-Kohlhagen: the foreign curve plays the dividend role.
    class GarmanKohlagen_Model : public Equity_1FactorModel {
      public:
        GarmanKohlagen_Model(const std::string& name, const std::string& model_type,
                             const QuantLib::Handle<QuantLib::Quote>& s0,
                             const QuantLib::Handle<QuantLib::YieldTermStructure>& foreignTS,
                             const QuantLib::Handle<QuantLib::YieldTermStructure>& domesticTS,
                             const QuantLib::Handle<QuantLib::BlackVolTermStructure>& blackVolTS,
                             const QuantLib::ext::shared_ptr<ProcessModel>& domesticRateModel =
                                 QuantLib::ext::shared_ptr<ProcessModel>(),
                             const QuantLib::ext::shared_ptr<ProcessModel>& foreignRateModel =
                                 QuantLib::ext::shared_ptr<ProcessModel>());

        void set_timeGrid(const QuantLib::DatedTimeGrid& grid) const override;
        void analytic_value(QuantLib::Array& out, const QuantLib::DatedTimeGrid& grid,
                            int flag) const override;

        QuantLib::Real x0() const { return s0_->value(); }
        Curves initialCurves() const override {
            return {{"discount", domesticTS_.currentLink()},
                    {"dividend", foreignTS_.currentLink()}};
        }
        //! the domestic short-rate model the rate drifts on; null on the domestic curve
        const QuantLib::ext::shared_ptr<IR_ProcessModel>& domesticRateModel() const {
            return riskFree_.model();
        }
        /*! the foreign short-rate model, simulated under the domestic measure (the quanto drift)
            when it drives the rate; null on the foreign curve */
        const QuantLib::ext::shared_ptr<IR_ProcessModel>& foreignRateModel() const {
            return dividend_.model();
        }
        const QuantLib::Handle<QuantLib::YieldTermStructure>& domesticTS() const {
            return domesticTS_;
        }
        const QuantLib::Handle<QuantLib::YieldTermStructure>& foreignTS() const {
            return foreignTS_;
        }
        const QuantLib::Handle<QuantLib::BlackVolTermStructure>& blackVolTS() const {
            return blackVolTS_;
        }

      private:
        QuantLib::Handle<QuantLib::Quote> s0_;
        QuantLib::Handle<QuantLib::YieldTermStructure> domesticTS_, foreignTS_;
        QuantLib::Handle<QuantLib::BlackVolTermStructure> blackVolTS_;
        QuantLib::ext::shared_ptr<QuantLib::GeneralizedBlackScholesProcess2> process2_;
    };

    //! Equity under Heston stochastic variance; the path holds the price only.
    class Heston_Model : public Equity_2FactorModel {
      public:
        Heston_Model(const std::string& name, const std::string& model_type,
                     const QuantLib::Handle<QuantLib::Quote>& s0,
                     const QuantLib::Handle<QuantLib::YieldTermStructure>& riskFreeTS,
                     const QuantLib::Handle<QuantLib::YieldTermStructure>& dividendTS,
                     QuantLib::Real v0, QuantLib::Real kappa, QuantLib::Real theta,
                     QuantLib::Real sigma, QuantLib::Real rho,
                     const QuantLib::ext::shared_ptr<ProcessModel>& rateModel =
                         QuantLib::ext::shared_ptr<ProcessModel>());

        void set_timeGrid(const QuantLib::DatedTimeGrid& grid) const override;
        std::map<std::string, std::string> linkedModels() const override;
        void link_run(const std::vector<QuantLib::ext::shared_ptr<ProcessModel>>& models,
                      const QuantLib::Matrix& correlation) override;
        //! the short-rate model the price drifts on; null when it drifts on its curve
        const QuantLib::ext::shared_ptr<IR_ProcessModel>& rateModel() const {
            return riskFree_.model();
        }
        void analytic_value(QuantLib::Array& out, const QuantLib::DatedTimeGrid& grid,
                            int flag) const override;

        QuantLib::Real x0() const { return s0_->value(); }
        Curves initialCurves() const override {
            return {{"discount", riskFreeTS_.currentLink()},
                    {"dividend", dividendTS_.currentLink()}};
        }
        QuantLib::Real v0() const { return v0_; }
        QuantLib::Real kappa() const { return kappa_; }
        QuantLib::Real theta() const { return theta_; }
        QuantLib::Real sigma() const { return sigma_; }
        QuantLib::Real rho() const { return rho_; }
        QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure> riskFreeTS() const {
            return riskFreeTS_.currentLink();
        }
        QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure> dividendTS() const {
            return dividendTS_.currentLink();
        }
        const QuantLib::ext::shared_ptr<QuantLib::HestonProcessExt>& hestonProcess() const {
            return heston_;
        }

      protected:
        QuantLib::Array evolve_step(QuantLib::Time t0, const QuantLib::Array& x0, QuantLib::Time dt,
                                    const QuantLib::Array& dw, QuantLib::Size index) const override;

      private:
        QuantLib::Handle<QuantLib::Quote> s0_;
        QuantLib::Handle<QuantLib::YieldTermStructure> riskFreeTS_, dividendTS_;
        QuantLib::Real v0_, kappa_, theta_, sigma_, rho_;
        StepRate riskFree_, dividend_;
        QuantLib::ext::shared_ptr<QuantLib::HestonProcessExt> heston_;
    };

} // namespace scenariogenerator

#endif
