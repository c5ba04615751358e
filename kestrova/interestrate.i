#ifndef kestrova_interestrate_i
#define kestrova_interestrate_i

%include "date.i"
%include "daycounters.i"

%{
#include <ql/interestrate.hpp>
%}

namespace QuantLib {

    class InterestRate {
      public:
        InterestRate();
        InterestRate(Rate r, const DayCounter& dc, Compounding comp, Frequency freq);
        Rate rate() const;
        DayCounter dayCounter() const;
        Compounding compounding() const;
        Frequency frequency() const;
        DiscountFactor discountFactor(Time t) const;
        DiscountFactor discountFactor(const Date& d1, const Date& d2,
                                      const Date& refStart = Date(),
                                      const Date& refEnd = Date()) const;
        Real compoundFactor(Time t) const;
        Real compoundFactor(const Date& d1, const Date& d2, const Date& refStart = Date(),
                            const Date& refEnd = Date()) const;
        static InterestRate impliedRate(Real compound, const DayCounter& resultDC,
                                        Compounding comp, Frequency freq, Time t);
        static InterestRate impliedRate(Real compound, const DayCounter& resultDC,
                                        Compounding comp, Frequency freq, const Date& d1,
                                        const Date& d2, const Date& refStart = Date(),
                                        const Date& refEnd = Date());
        InterestRate equivalentRate(Compounding comp, Frequency freq, Time t) const;
        InterestRate equivalentRate(const DayCounter& resultDC, Compounding comp,
                                    Frequency freq, Date d1, Date d2,
                                    const Date& refStart = Date(),
                                    const Date& refEnd = Date()) const;
        %extend {
            Rate __float__() const { return self->rate(); }
            std::string __str__() const {
                std::ostringstream out;
                out << *self;
                return out.str();
            }
        }
    };
}

#endif
