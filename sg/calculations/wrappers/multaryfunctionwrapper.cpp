/*
 * Builds a minimum or maximum over several paths, point by point. The constructor picks an
 * implementation by name through pick_function, and calculate_path hands every call to it. Both
 * implementations share pick, which starts from the first source and replaces a value only where a
 * later source is strictly preferred.
 */
#include <sg/calculations/wrappers/multaryfunctionwrapper.hpp>

#include <algorithm>
#include <boost/algorithm/string/case_conv.hpp>
#include <ql/errors.hpp>
#include <ql/shared_ptr.hpp>

namespace scenariogenerator {

    using QuantLib::Array;
    using QuantLib::Real;
    using QuantLib::Size;

    MultaryFunctionWrapperCalc::MultaryFunctionWrapperCalc(
        const std::string& name,
        const std::vector<QuantLib::ext::shared_ptr<ProcessValue>>& pv_list,
        const std::string& func_type)
        : MultaryWrapperCalc(name, pv_list), func_type_(func_type),
          impl_(pick_function(func_type, "multary")) {}

    QuantLib::ext::shared_ptr<MultaryFunctionWrapperCalc::IFunctionImpl>
    MultaryFunctionWrapperCalc::pick_function(const std::string& func_type,
                                              const std::string& kind) {
        // The name is compared upper-cased, so "min", "Min" and "MIN" all pick the minimum; kind
        // only fills the error text.
        const std::string upper = boost::algorithm::to_upper_copy(func_type);
        if (upper == "MIN")
            return QuantLib::ext::make_shared<MinMultaryFunctionImpl>();
        if (upper == "MAX")
            return QuantLib::ext::make_shared<MaxMultaryFunctionImpl>();
        // Any other name throws, so the constructor fails.
        QL_FAIL("unknown " << kind << " function type : " << func_type << "\n"
                           << "available - min, max");
    }

    void MultaryFunctionWrapperCalc::calculate_path(const std::vector<const Array*>& sources,
                                                    const QuantLib::DatedTimeGrid& grid,
                                                    Array& out) const {
        // Neither implementation reads the grid.
        impl_->impl_calc(sources, grid, out);
    }

    namespace {
        // Keeps, point by point, the first source's value unless a later one is preferred:
        // the first value wins ties and a NaN in a later source is never preferred.
        template <class Prefer>
        void pick(const std::vector<const Array*>& sources, Array& out, Prefer prefer) {
            const Size n = out.size();
            // Needs at least one source, each with at least out.size() values. With sources 3, NaN
            // and 1 at a point, out starts at 3, NaN is never preferred, and 1 then replaces 3; if
            // the first source holds NaN, no comparison is true and NaN stays.
            std::copy(sources[0]->begin(), sources[0]->begin() + n, out.begin());
            for (Size j = 1; j < sources.size(); ++j) {
                const Array& x = *sources[j];
                for (Size i = 0; i < n; ++i)
                    if (prefer(x[i], out[i]))
                        out[i] = x[i];
            }
        }
    } // namespace

    void MinMultaryFunctionImpl::impl_calc(const std::vector<const Array*>& sources,
                                           const QuantLib::DatedTimeGrid&, Array& out) const {
        // Strict less-than: an equal later value is not preferred, so ties keep the earlier one.
        pick(sources, out, [](Real x, Real current) { return x < current; });
    }

    void MaxMultaryFunctionImpl::impl_calc(const std::vector<const Array*>& sources,
                                           const QuantLib::DatedTimeGrid&, Array& out) const {
        // Strict greater-than, with the same tie and NaN rule as the minimum.
        pick(sources, out, [](Real x, Real current) { return current < x; });
    }

} // namespace scenariogenerator
