#ifndef kestrova_daycounters_i
#define kestrova_daycounters_i

%include "date.i"

%{
#include <ql/time/daycounter.hpp>
#include <ql/time/daycounters/actual360.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#include <ql/time/daycounters/actualactual.hpp>
#include <ql/time/daycounters/thirty360.hpp>
#include <ql/time/daycounters/simpledaycounter.hpp>
#include <ql/time/daycounters/one.hpp>
#include <qle/time/daycounters/actual365noleap.hpp>
%}

namespace QuantLib {

    class DayCounter {
      protected:
        DayCounter();
      public:
        bool empty() const;
        BigInteger dayCount(const Date& d1, const Date& d2) const;
        Time yearFraction(const Date& d1, const Date& d2,
                          const Date& refPeriodStart = Date(),
                          const Date& refPeriodEnd = Date()) const;
        std::string name() const;
        %extend {
            std::string __str__() const { return self->name(); }
            std::string __repr__() const { return "DayCounter(\"" + self->name() + "\")"; }
            bool __eq__(const QuantLib::DayCounter& other) const { return *self == other; }
            bool __ne__(const QuantLib::DayCounter& other) const { return *self != other; }
        }
    };

    class Actual360 : public DayCounter {
      public:
        Actual360(const bool includeLastDay = false);
    };

    class Actual365Fixed : public DayCounter {
      public:
        enum Convention { Standard, Canadian, NoLeap };
        Actual365Fixed(Convention c = Actual365Fixed::Standard);
    };

    class ActualActual : public DayCounter {
      public:
        enum Convention { ISMA, Bond, ISDA, Historical, Actual365, AFB, Euro };
        ActualActual(Convention c);
    };

    class Thirty360 : public DayCounter {
      public:
        enum Convention { USA, BondBasis, European, EurobondBasis, Italian, German, ISMA, ISDA, NASD };
        Thirty360(Convention c);
        Thirty360(Convention c, const Date& terminationDate);
    };

    class SimpleDayCounter : public DayCounter {
      public:
        SimpleDayCounter();
    };

    class OneDayCounter : public DayCounter {
      public:
        OneDayCounter();
    };
}

namespace QuantLib {
    class Actual365NoLeap : public Actual365Fixed {
      public:
        Actual365NoLeap();
    };
}

#endif
