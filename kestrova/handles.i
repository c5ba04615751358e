#ifndef kestrova_handles_i
#define kestrova_handles_i

// QuantLib's handles: a shared, possibly relinkable link to a term structure or a quote.
// Each area instantiates the handles of its own classes with kestrova_handles(T, Name), which
// gives NameHandle and RelinkableNameHandle.

%include "common.i"

%{
#include <ql/handle.hpp>
%}

namespace QuantLib {

    template <class T>
    class Handle {
      public:
        Handle(const boost::shared_ptr<T>& p = boost::shared_ptr<T>(),
               bool registerAsObserver = true);
        const boost::shared_ptr<T>& currentLink() const;
        bool empty() const;
        %extend {
            bool __bool__() const { return !self->empty(); }
        }
        // The linked object's methods are the handle's, as through QuantLib's operator->.
        %pythoncode %{
        def __getattr__(self, name):
            if name.startswith("__") or name in ("this", "thisown"):
                raise AttributeError(name)
            link = self.currentLink()
            if link is None:
                raise RuntimeError("empty Handle cannot be dereferenced")
            return getattr(link, name)
        %}
    };

    template <class T>
    class RelinkableHandle : public Handle<T> {
      public:
        RelinkableHandle(const boost::shared_ptr<T>& p = boost::shared_ptr<T>(),
                         bool registerAsObserver = true);
        void linkTo(const boost::shared_ptr<T>& p, bool registerAsObserver = true);
        %extend {
            void reset() { self->linkTo(boost::shared_ptr<T>()); }
        }
    };

}

%define kestrova_handles(T, Name)
%template(Name##Handle) QuantLib::Handle<T>;
%template(Relinkable##Name##Handle) QuantLib::RelinkableHandle<T>;
%enddef

#endif
