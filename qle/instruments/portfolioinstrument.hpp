// Instruments held in given multiples, valued and batched as one.
#ifndef kestrova_qle_instruments_portfolioinstrument_hpp
#define kestrova_qle_instruments_portfolioinstrument_hpp

#include <ql/instrument.hpp>
#include <ql/math/matrix.hpp>
#include <qle/instruments/calculatemanyparameter.hpp>
#include <string>
#include <vector>

namespace QuantLib {

    /*! Its NPV is the sum of multiple times NPV over its instruments. A single multiple
        weights every instrument; any other count than one or one per instrument fails. */
    class PortfolioInstrument : public Instrument {
      public:
        PortfolioInstrument(std::vector<Real> multiples,
                            std::vector<ext::shared_ptr<Instrument>> instruments);

        const std::vector<Real>& multiples() const { return multiples_; }
        const std::vector<ext::shared_ptr<Instrument>>& instruments() const { return instruments_; }

        //! true when every instrument has expired
        bool isExpired() const override;
        //! the weighted sum of the instruments' batch results
        Matrix calculate_many(const CalculateManyParameter& request) const;
        //! one value: the weighted sum of the instruments' named results
        std::vector<Real> get_results(const std::string& name) const;

      protected:
        void performCalculations() const override;

      private:
        std::vector<Real> multiples_;
        std::vector<ext::shared_ptr<Instrument>> instruments_;
    };

} // namespace QuantLib

#endif
