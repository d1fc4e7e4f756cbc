#!/usr/bin/python3
"""Writes gps_weeks.txt: for every day from 1 January 1980 to 31 December 2099, one line
"YYYY MM DD hh mm ss.sss week seconds-of-week" with Python's datetime as the reference (the time of
day cycles through four values, so every day is checked at one of them)."""
import datetime
import os

epoch = datetime.datetime(1980, 1, 6)
times = [(0, 0, 0.0), (12, 34, 56.5), (23, 59, 59.25), (6, 0, 0.125)]
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "gps_weeks.txt"), "w") as out:
    day = datetime.date(1980, 1, 1)
    n = 0
    while day.year <= 2099:
        hour, minute, seconds = times[n % len(times)]
        moment = datetime.datetime(day.year, day.month, day.day, hour, minute) + datetime.timedelta(seconds=seconds)
        elapsed = moment - epoch
        week, rest = divmod(elapsed, datetime.timedelta(weeks=1))
        out.write(f"{day.year} {day.month} {day.day} {hour} {minute} {seconds} {week} {rest.total_seconds()}\n")
        day += datetime.timedelta(days=1)
        n += 1
