#ifndef kestrova_quotes_i
#define kestrova_quotes_i

%include "handles.i"

%{
#include <ql/quote.hpp>
#include <ql/quotes/simplequote.hpp>
%}

// Quote's %shared_ptr is in vectors.i, where its list types are instantiated.
%shared_ptr(QuantLib::SimpleQuote)

namespace QuantLib {

    class Quote {
      private:
        Quote();
      public:
        Real value() const;
        bool isValid() const;
    };

    class SimpleQuote : public Quote {
      public:
        SimpleQuote();
        SimpleQuote(Real value);
        Real setValue(Real value);
        %extend {
            //! invalidates the quote
            Real setValue() { return self->setValue(QuantLib::Null<QuantLib::Real>()); }
        }
        void reset();
    };

}

namespace QuantLib {
    %template(QuoteHandle) Handle<Quote>;
    %template(RelinkableQuoteHandle) RelinkableHandle<Quote>;
}

#endif
