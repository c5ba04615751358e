// Discounting and leg amounts on stored scenarios, the operations every Monte Carlo engine of
// structured instruments prices with.
#ifndef kestrova_qle_instruments_mcstructuredengine_hpp
#define kestrova_qle_instruments_mcstructuredengine_hpp

#include <qle/instruments/coupons/couponmc.hpp>
#include <qle/instruments/structuredinstrument.hpp>
#include <string>
#include <utility>
#include <vector>

namespace QuantLib {

    class ScenarioResultReader;

    /*! Discount factors and discounted leg amounts on one stored scenario. A discount-factor
        column D is read with the column R of its source, which holds the short rate: between
        grid points DF(h) = D[h.before_pos] * exp(-R[h.before_pos] * (h.fraction - h.before_t)). */
    class MCLegAmounts {
      public:
        static Real discountFactor(const ScenarioPath& path, Size discountColumn, Size rateColumn,
                                   const DateMCHelper& h);
        //! discountFactor of every scenario of \p block, into out[0, block.size())
        static void discountFactors(const ScenarioBlock& block, Size discountColumn,
                                    Size rateColumn, const DateMCHelper& h, Real* out);
        /*! Sum of the coupons from index \p first on paid in (from.d, to], each discounted to
            \p from. With \p compute each coupon is evaluated on the path and records its
            amount and discount factor for the path's scenario (see
            CouponMC::resize_results); without, the amount recorded for that scenario is
            reused. The day counter is not used: discounting follows the grid. */
        static Real legAmt(const std::vector<ext::shared_ptr<CouponMC>>& coupons, Size first,
                           const ScenarioPath& path, Size rateColumn, const DayCounter& dayCounter,
                           Size discountColumn, const DateMCHelper& from, const Date& to,
                           bool compute);

        //! coupons [begin, end) of a leg
        typedef std::pair<Size, Size> Range;
        /*! the coupons from index \p first on paid in (from, to]: a range, as a leg is in
            payment order. Looked up once, it serves every scenario. */
        static Range paidIn(const std::vector<ext::shared_ptr<CouponMC>>& coupons, Size first,
                            const Date& from, const Date& to);
        //! legAmt over the coupons of \p range
        static Real legAmt(const std::vector<ext::shared_ptr<CouponMC>>& coupons, Range range,
                           const ScenarioPath& path, Size rateColumn, Size discountColumn,
                           const DateMCHelper& from, bool compute);
        /*! legAmt over the coupons of \p range on every path of \p block, into
            sums[0, block.size()): each coupon is evaluated over the block at once (see
            CouponMC::calculate_block); the sums are those of one path at a time, bit for bit */
        static void legAmt(const std::vector<ext::shared_ptr<CouponMC>>& coupons, Range range,
                           const ScenarioBlock& block, Size rateColumn, Size discountColumn,
                           const DateMCHelper& from, bool compute, Real* sums);
    };

    //! A leg's coupons as an engine prices them from a result file.
    struct MCLeg {
        /*! the leg's coupons, all of them CouponMC; \p which ("payLeg", "recLeg") names the
            leg in messages. A leg with no coupon paid after \p evaluationDate fails. */
        MCLeg(const LegInfo& leg, const Date& evaluationDate, const std::string& which);
        /*! the discount-factor column \p name and its source's rate column, which must both
            be in the file */
        void placeDiscount(const ScenarioResultReader& reader, const LocationHelper& helper,
                           const std::string& name);

        Real discount(const ScenarioPath& p, const DateMCHelper& h) const {
            return MCLegAmounts::discountFactor(p, D, R, h);
        }
        void discounts(const ScenarioBlock& block, const DateMCHelper& h, Real* out) const {
            MCLegAmounts::discountFactors(block, D, R, h, out);
        }
        //! the coupons paid in (from, to]
        MCLegAmounts::Range paidIn(const Date& from, const Date& to) const {
            return MCLegAmounts::paidIn(coupons, first, from, to);
        }
        //! the coupons of \p range (see paidIn) on every path of \p block, discounted to
        //! \p from, into \p sums
        void amounts(const ScenarioBlock& block, const DateMCHelper& from,
                     MCLegAmounts::Range range, bool compute, Real* sums) const {
            MCLegAmounts::legAmt(coupons, range, block, R, D, from, compute, sums);
        }
        //! accruedAmount() of the next coupon paid on or after \p d (0 when none)
        Real accruedAmount(const Date& d) const;
        //! the last payment date
        Date lastPayment() const { return coupons.back()->date(); }

        std::string which;
        std::vector<ext::shared_ptr<CouponMC>> coupons;
        //! index of the first coupon paid after the evaluation date
        Size first = 0;
        //! discount-factor and rate columns
        Size D = 0, R = 0;
    };

    /*! Base of the Monte Carlo engines of structured instruments other than swaps: the
        discount and leg-amount operations, no pricing of its own. */
    class MCStructuredInstrumentEngine
        : public GenericEngine<StructuredInstrument::arguments, StructuredInstrument::results>,
          public MCLegAmounts {};

} // namespace QuantLib

#endif
