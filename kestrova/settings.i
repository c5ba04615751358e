#ifndef kestrova_settings_i
#define kestrova_settings_i

%include "date.i"

%{
#include <ql/settings.hpp>
#include <ql/utilities/null.hpp>
%}

%inline %{
namespace QuantLib {
    //! writes QuantLib's global evaluation date
    void setEvaluationDate(const Date& d) { Settings::instance().evaluationDate() = d; }
    //! QuantLib's null real
    Real nullDouble() { return Null<Real>(); }
    //! QuantLib's null integer
    Integer nullInt() { return Null<Integer>(); }
}
%}

namespace QuantLib {
    %nodefaultctor Settings;
    %nodefaultdtor Settings;
    class Settings {
      public:
        static Settings& instance();
        %extend {
            static void setEvaluationDate(const QuantLib::Date& d) {
                QuantLib::Settings::instance().evaluationDate() = d;
            }
            static QuantLib::Date getEvaluationDate() {
                return QuantLib::Settings::instance().evaluationDate();
            }
            void resetEvaluationDate() { self->evaluationDate() = QuantLib::Date(); }
            bool getIncludeReferenceDateEvents() const { return self->includeReferenceDateEvents(); }
            void setIncludeReferenceDateEvents(bool b) { self->includeReferenceDateEvents() = b; }
            bool getEnforcesTodaysHistoricFixings() const { return self->enforcesTodaysHistoricFixings(); }
            void setEnforcesTodaysHistoricFixings(bool b) { self->enforcesTodaysHistoricFixings() = b; }
        }
    };
}

#endif
