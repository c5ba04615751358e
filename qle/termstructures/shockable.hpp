// Curves that can produce shocked copies of themselves.
#ifndef kestrova_qle_termstructures_shockable_hpp
#define kestrova_qle_termstructures_shockable_hpp

#include <ql/errors.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/types.hpp>
#include <string>
#include <vector>

namespace QuantLib {

    class YieldTermStructure;

    // The description of a shock a curve may apply to a copy of itself. No curve of the system
    // implements shocked copies yet; the hook lets a curve family add them without touching
    // the callers.
    class ShockTrait;

    class Shockable {
      public:
        virtual ~Shockable() = default;
        //! shocks the object in place by a named calculation type; no-op by default
        virtual void do_shock(const std::string& calcType, const std::vector<Real>& values) {}
        //! a shocked copy of the curve; curves without shocked copies refuse
        virtual ext::shared_ptr<YieldTermStructure>
        shocked_clone(const ext::shared_ptr<ShockTrait>& trait) const {
            QL_FAIL("not implemented");
        }
    };

} // namespace QuantLib

#endif
