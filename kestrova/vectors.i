#ifndef kestrova_vectors_i
#define kestrova_vectors_i

// Every list type of the module is instantiated here. This file is included before the
// classes whose methods take or return lists, so that their wrappers find the list types;
// element classes other than Date and Period are forward-declared here (shared ones with
// their %shared_ptr) and defined in their own area files.
// std_vector.i gives each list the full sequence protocol and accepts plain lists and tuples
// wherever a list is expected.

%include "common.i"
%include "date.i"

%include "handles.i"

%{
#include <ql/time/calendar.hpp>
#include <sg/processvalue.hpp>
#include <ql/quote.hpp>
#include <qle/time/periodinterval.hpp>
#include <ql/instrument.hpp>
%}

%shared_ptr(QuantLib::Quote)
%shared_ptr(QuantLib::Instrument)

namespace QuantLib {
    class Calendar;
    class Quote;
    class PeriodInterval;
    class Instrument;
}

%shared_ptr(scenariogenerator::ProcessValue)
namespace scenariogenerator {
    class ProcessValue;
}

%template(DoubleVector) std::vector<double>;
%template(DoubleVectorVector) std::vector<std::vector<double> >;
%template(IntVector) std::vector<int>;
%template(UnsignedIntVector) std::vector<unsigned int>;
%template(BoolVector) std::vector<bool>;
%template(BoolVectorVector) std::vector<std::vector<bool> >;
%template(StrVector) std::vector<std::string>;
%template(StrVectorVector) std::vector<std::vector<std::string> >;
%template(DateVector) std::vector<QuantLib::Date>;
%template(PeriodVector) std::vector<QuantLib::Period>;
%template(CalendarVector) std::vector<QuantLib::Calendar>;
%template(ProcessValueVector) std::vector<QuantLib::ext::shared_ptr<scenariogenerator::ProcessValue> >;
%template(PeriodIntervalVector) std::vector<QuantLib::PeriodInterval>;
%template(QuoteVector) std::vector<QuantLib::ext::shared_ptr<QuantLib::Quote> >;
%template(QuoteVectorVector) std::vector<std::vector<QuantLib::ext::shared_ptr<QuantLib::Quote> > >;
%template(QuoteHandleVector) std::vector<QuantLib::Handle<QuantLib::Quote> >;
%template(QuoteHandleVectorVector) std::vector<std::vector<QuantLib::Handle<QuantLib::Quote> > >;
%template(InstrumentVector) std::vector<QuantLib::ext::shared_ptr<QuantLib::Instrument> >;
%template(RelinkableQuoteHandleVector) std::vector<QuantLib::RelinkableHandle<QuantLib::Quote> >;
%template(RelinkableQuoteHandleVectorVector)
    std::vector<std::vector<QuantLib::RelinkableHandle<QuantLib::Quote> > >;

#endif
