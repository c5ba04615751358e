#ifndef kestrova_currencies_i
#define kestrova_currencies_i

%include "common.i"

%{
#include <ql/currency.hpp>
#include <ql/currencies/america.hpp>
#include <ql/currencies/asia.hpp>
#include <ql/currencies/europe.hpp>
#include <ql/money.hpp>
#include <sstream>
%}

namespace QuantLib {

    class Currency {
      public:
        Currency();
        const std::string& name() const;
        const std::string& code() const;
        Integer numericCode() const;
        const std::string& symbol() const;
        const std::string& fractionSymbol() const;
        Integer fractionsPerUnit() const;
        bool empty() const;
        %extend {
            std::string __str__() const { return self->code(); }
            std::string __repr__() const { return "Currency(\"" + self->code() + "\")"; }
            bool __eq__(const QuantLib::Currency& other) const { return *self == other; }
            bool __ne__(const QuantLib::Currency& other) const { return *self != other; }
        }
    };

    class KRWCurrency : public Currency { public: KRWCurrency(); };
    class USDCurrency : public Currency { public: USDCurrency(); };
    class EURCurrency : public Currency { public: EURCurrency(); };
    class JPYCurrency : public Currency { public: JPYCurrency(); };
    class GBPCurrency : public Currency { public: GBPCurrency(); };
    class HKDCurrency : public Currency { public: HKDCurrency(); };
    class CNYCurrency : public Currency { public: CNYCurrency(); };

    class Money {
      public:
        enum ConversionType { NoConversion, BaseCurrencyConversion, AutomatedConversion };
        Money();
        Money(const Currency& currency, Decimal value);
        Money(Decimal value, const Currency& currency);
        const Currency& currency() const;
        Decimal value() const;
        Money rounded() const;
        %extend {
            std::string __str__() const {
                std::ostringstream out;
                out << *self;
                return out.str();
            }
            QuantLib::Money __add__(const QuantLib::Money& m) const { return *self + m; }
            QuantLib::Money __sub__(const QuantLib::Money& m) const { return *self - m; }
            QuantLib::Money __mul__(QuantLib::Decimal x) const { return *self * x; }
            QuantLib::Money __rmul__(QuantLib::Decimal x) const { return *self * x; }
            QuantLib::Money __truediv__(QuantLib::Decimal x) const { return *self / x; }
            bool __eq__(const QuantLib::Money& m) const { return *self == m; }
            bool __lt__(const QuantLib::Money& m) const { return *self < m; }
        }
    };
}

#endif
