// Which figure of a swap leg a request asks for.
#ifndef kestrova_qle_instruments_legresulttype_hpp
#define kestrova_qle_instruments_legresulttype_hpp

namespace QuantLib {

    //! Which leg figure of a swap a getter reports.
    struct LegResultType {
        enum Type {
            Net = 0,     //!< both legs together
            Pay = 1,     //!< the paid leg
            Receive = 2, //!< the received leg
            Fixed = 3,   //!< the fixed leg
            Floating = 4 //!< the floating leg
        };
    };

} // namespace QuantLib

#endif
