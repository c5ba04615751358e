/*
 * Wraps a QuantLib constraint in one that also carries a name, and builds one-value constant
 * parameters whose name lives in the shared implementation object. The wrapper's Impl forwards
 * test and bounds to the wrapped constraint, so a named constraint accepts and bounds exactly as
 * the inner one does. A NamedConstantParameter stores its value, checks it against the named
 * constraint at construction, and puts the constraint's name in the failure message.
 */
#include <qle/models/namedparameter.hpp>

#include <ql/errors.hpp>

namespace QuantLib {

    class NamedConstraint::Impl : public Constraint::Impl {
      public:
        explicit Impl(Constraint inner) : inner_(std::move(inner)) {}
        // An empty wrapped constraint accepts every array, and the bounds below then fall back to
        // the base implementation's defaults.
        bool test(const Array& params) const override {
            return inner_.empty() || inner_.test(params);
        }
        Array upperBound(const Array& params) const override {
            return inner_.empty() ? Constraint::Impl::upperBound(params)
                                  : inner_.upperBound(params);
        }
        Array lowerBound(const Array& params) const override {
            return inner_.empty() ? Constraint::Impl::lowerBound(params)
                                  : inner_.lowerBound(params);
        }

      private:
        Constraint inner_;
    };

    NamedConstraint::NamedConstraint(std::string name, const Constraint& constraint)
        : Constraint(ext::make_shared<Impl>(constraint)), name_(std::move(name)) {}

    NamedConstraint namedPositiveConstraint() {
        return NamedConstraint("PositiveConstraint", PositiveConstraint());
    }

    class NamedConstantParameter::Impl : public Parameter::Impl {
      public:
        explicit Impl(std::string name) : name(std::move(name)) {}
        // The single stored entry is returned at every time.
        Real value(const Array& params, Time) const override { return params[0]; }
        std::string name;
    };

    NamedConstantParameter::NamedConstantParameter(const std::string& name, Real value,
                                                   const NamedConstraint& constraint)
        : Parameter(1, ext::make_shared<Impl>(name), constraint) {
        params_[0] = value;
        // testParams runs the constraint handed to Parameter above, so the value must be stored in
        // params_ before this check.
        QL_REQUIRE(testParams(params_), name << " - " << value << " : invalid value "
                                             << ", " << constraint.name());
    }

    const std::string& NamedConstantParameter::name() const {
        // The constructor always installs this file's Impl, so the cast finds it for this object
        // and for any copy sharing its implementation.
        return ext::dynamic_pointer_cast<Impl>(impl_)->name;
    }

    std::string NamedConstantParameter::nameOf(const Parameter& p) {
        const ext::shared_ptr<Impl> impl = ext::dynamic_pointer_cast<Impl>(p.implementation());
        // A parameter built by another class fails the cast and yields the empty text instead of
        // throwing.
        return impl ? impl->name : std::string();
    }

} // namespace QuantLib
