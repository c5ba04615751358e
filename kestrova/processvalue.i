#ifndef kestrova_processvalue_i
#define kestrova_processvalue_i

%include "common.i"
%include "vectors.i"
%include "linearalgebra.i"
%include "timegrid.i"

%{
#include <sg/process/model/ir1factormodel.hpp>
#include <sg/process/model/processmodel.hpp>
#include <sg/processvalue.hpp>

namespace kestrova_pv {
    // Model operations reach the object through its process-value handle.
    inline const scenariogenerator::ProcessModel&
    asModel(const scenariogenerator::ProcessValue& v) {
        auto* m = dynamic_cast<const scenariogenerator::ProcessModel*>(&v);
        QL_REQUIRE(m, "ProcessModel class is required");
        return *m;
    }
}
%}

%shared_ptr(scenariogenerator::ProcessModel)

// A process value handed over by reference must exist.
%typemap(check) const QuantLib::ext::shared_ptr<scenariogenerator::ProcessValue>& {
    if (!$1 || !*$1)
        %argument_nullref("$1_type", $symname, $argnum);
}

// The two calculatePath forms share a precedence rank, but their list typechecks tell a
// list of numbers from a list of lists, so both stay reachable.
%warnfilter(509) scenariogenerator::ProcessValue::calculatePath;

namespace scenariogenerator {

    %feature("docstring") ProcessValue "Anything that yields one value per grid point along a scenario: the base of every
model and calculation. Its name (getName()) names its column in a result file.";
    %feature("docstring") ProcessValue::getName "The name: the column name in a result file.";
    %feature("docstring") ProcessValue::setName "Renames the value (before it takes part in a generation).";
    %feature("docstring") ProcessValue::modelType "The model type of its column record (a model's kind, or the model type a calculation reads).";
    %feature("docstring") ProcessValue::outputType "What the value is (its type() tag: \"spot\", \"shift\", ...; a model's records say \"model\").";
    %feature("docstring") ProcessValue::sourceName "The name of the model or value it is computed from.";
    %feature("docstring") ProcessValue::sourceNum "The number of process values it is computed from.";
    %feature("docstring") ProcessValue::analyticPath "The expected (analytic) path on timeGrid: one value per grid point, as an Array.";
    %feature("docstring") ProcessValue::calculatePath "The path computed from given source paths on timeGrid: arr is one path (one value per grid point) or arr2d a list of paths, one per source. Returns an Array.";
    %rename(core_ProcessValue) ProcessValue;
    class ProcessValue {
      private:
        ProcessValue();
      public:
        %extend {
            std::string getName() const { return self->name(); }
            void setName(const std::string& name) { self->set_name(name); }
            std::string modelType() const { return self->model_type(); }
            std::string outputType() const { return self->type(); }
            std::string sourceName() const { return self->source_name(); }
            QuantLib::Size sourceNum() const { return self->source_num(); }
            QuantLib::Array analyticPath(const QuantLib::DatedTimeGrid& timeGrid) {
                self->set_array(timeGrid);
                return self->analytic_path(timeGrid);
            }
            QuantLib::Array calculatePath(const std::vector<double>& arr,
                                          const QuantLib::DatedTimeGrid& timeGrid) {
                return self->test_calc_arr(std::vector<std::vector<double> >(1, arr), timeGrid);
            }
            QuantLib::Array calculatePath(const std::vector<std::vector<double> >& arr2d,
                                          const QuantLib::DatedTimeGrid& timeGrid) {
                return self->test_calc_arr(arr2d, timeGrid);
            }
        }
    };

    %feature("docstring") ProcessModel "A simulated model: the base of the model classes (core_HullWhite1FModel,
core_GBMModel, ...). factors() is its number of random factors per step.";
    %feature("docstring") ProcessModel::factors "The number of random factors the model draws per time step.";
    %feature("docstring") ProcessModel::model_discount "The model's discount factor to time t (years); one-factor affine rate models only.";
    %feature("docstring") ProcessModel::model_discountBond "The price at time now of the zero bond maturing at maturity (years), given the short rate; one-factor affine rate models only.";
    %feature("docstring") ProcessModel::model_spot "The zero rate at time now over spot_maturity_t years, given the short rate.";
    %feature("docstring") ProcessModel::model_forward "The forward rate at time now from start_t over forward_period_t years, given the short rate.";
    %rename(core_ProcessModel) ProcessModel;
    class ProcessModel : public ProcessValue {
      private:
        ProcessModel();
      public:
        %extend {
            QuantLib::Size factors() const {
                return kestrova_pv::asModel(*self).factors();
            }
            // Bond prices of the model apply to the one-factor affine interest-rate models,
            // which provide them; every other model refuses.
            double model_discount(double t) const {
                return scenariogenerator::model_discount(*self, t);
            }
            double model_discountBond(double now, double maturity, double rate) const {
                return scenariogenerator::model_discountBond(*self, now, maturity, rate);
            }
            double model_spot(double now, double spot_maturity_t, double rate) const {
                return scenariogenerator::model_spot(*self, now, spot_maturity_t, rate);
            }
            double model_forward(double now, double start_t, double forward_period_t, double rate) const {
                return scenariogenerator::model_forward(*self, now, start_t, forward_period_t,
                                                        rate);
            }
        }
    };
}


#endif
