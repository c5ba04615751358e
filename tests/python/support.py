"""Small builders shared by the Python tests."""
import kestrova as k


def flat_forward(today, rate, calendar=None, convention=None):
    """A flat, continuously compounded Actual/365 curve from today."""
    return k.core_FlatForward(today, rate, calendar if calendar is not None else k.NullCalendar(),
                              k.Actual365Fixed(),
                              convention if convention is not None else k.ModifiedFollowing,
                              k.Continuous)
