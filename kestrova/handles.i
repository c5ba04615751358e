#ifndef kestrova_handles_i
#define kestrova_handles_i

%include "common.i"

%{
#include <ql/handle.hpp>
%}

// QuantLib's handles. Each area instantiates the ones it needs (YieldTermStructureHandle, ...).
// A handle answers the methods of the object it points to, as in QuantLib; the forwarding is
// done in Python (kestrova/_values.py) because SWIG cannot chain operator-> through a shared
// pointer.
namespace QuantLib {

    template <class T>
    class Handle {
      public:
        Handle(const QuantLib::ext::shared_ptr<T>& p = QuantLib::ext::shared_ptr<T>(),
               bool registerAsObserver = true);
        QuantLib::ext::shared_ptr<T> currentLink();
        bool empty() const;
    };

    template <class T>
    class RelinkableHandle : public Handle<T> {
      public:
        RelinkableHandle(const QuantLib::ext::shared_ptr<T>& p = QuantLib::ext::shared_ptr<T>(),
                         bool registerAsObserver = true);
        void linkTo(const QuantLib::ext::shared_ptr<T>& h, bool registerAsObserver = true);
        %extend {
            void reset() { self->linkTo(QuantLib::ext::shared_ptr<T>()); }
        }
    };
}

#endif
