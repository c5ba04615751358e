// Model parameters and constraints that carry a name for calibration reports.
#ifndef kestrova_qle_models_namedparameter_hpp
#define kestrova_qle_models_namedparameter_hpp

#include <ql/math/optimization/constraint.hpp>
#include <ql/models/parameter.hpp>
#include <string>

namespace QuantLib {

    //! A constraint that carries a name, so a rejected value can say which rule it broke.
    /*! It forwards every test and bound to the constraint it wraps. */
    class NamedConstraint : public Constraint {
      public:
        NamedConstraint(std::string name, const Constraint& constraint);
        const std::string& name() const { return name_; }

      private:
        class Impl;
        std::string name_;
    };

    //! QuantLib's PositiveConstraint under the name "PositiveConstraint"
    NamedConstraint namedPositiveConstraint();

    //! A constant parameter with a name, for models whose arguments are read by name.
    /*! A value the constraint rejects fails with
        "<name> - <value> : invalid value , <constraint name>". The name lives in the
        implementation object, which copies of the parameter (a model's arguments) share. */
    class NamedConstantParameter : public Parameter {
      public:
        NamedConstantParameter(const std::string& name, Real value,
                               const NamedConstraint& constraint);
        const std::string& name() const;
        //! the name of a parameter built by this class, or an empty text for any other
        static std::string nameOf(const Parameter& p);

      private:
        class Impl;
    };

} // namespace QuantLib

#endif
