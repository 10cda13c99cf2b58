#!/usr/bin/env python3
"""Reads the calendar files the export test wrote with a real iCalendar parser and checks what
other calendar programs would see: value types of DTSTART and DTEND, the repetition rule's end,
the exceptions, and the texts after unescaping (line breaks of every kind, dropped control
characters, a long title folded around emoji)."""

import datetime
import os
import sys

try:
    import icalendar
except ImportError:
    print("skipped: python3-icalendar is not installed (scripts/setup installs it)")
    sys.exit(77)

folder = sys.argv[1]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def read(name):
    with open(os.path.join(folder, name), "rb") as f:
        data = f.read()
    check(data.endswith(b"END:VCALENDAR\r\n"), f"{name}: no final CR LF")
    check(b"\r\n" in data and b"\n" not in data.replace(b"\r\n", b""), f"{name}: a bare line break")
    for line in data.split(b"\r\n"):
        check(len(line) <= 75, f"{name}: a line over 75 octets")
        try:
            line.decode("utf-8")
        except UnicodeDecodeError:
            failures.append(f"{name}: a line cut inside a character")
        check(b"\r" not in line, f"{name}: a bare CR inside a line")
    return icalendar.Calendar.from_ical(data)


empty = read("empty.ics")
check(empty.name == "VCALENDAR", "empty.ics: not a calendar")
check(len(list(empty.walk("VEVENT"))) == 0, "empty.ics: has events")
check(str(empty.get("prodid")) == "-//Pellucor//Brivane//IT", "empty.ics: PRODID")

calendar = read("planner.ics")
events = {str(e.get("uid")): e for e in calendar.walk("VEVENT")}
check(sorted(events) == sorted(f"{n}@brivane" for n in
      ["timed", "allday", "weekly", "weeklyday", "long", "moment", "backwards"]), f"uids: {sorted(events)}")


def value(uid, prop):
    item = events[uid + "@brivane"].get(prop)
    return item.dt if item is not None and hasattr(item, "dt") else item


def is_floating(dt):
    return isinstance(dt, datetime.datetime) and dt.tzinfo is None


stamp = value("timed", "dtstamp")
check(stamp == datetime.datetime(2025, 3, 7, 9, 0, tzinfo=stamp.tzinfo) and stamp.utcoffset() ==
      datetime.timedelta(0), f"timed: DTSTAMP {stamp!r}")
check(value("timed", "dtstart") == datetime.datetime(2025, 3, 7, 9, 15), "timed: DTSTART")
check(is_floating(value("timed", "dtstart")), "timed: DTSTART not floating")
check(value("timed", "dtend") == datetime.datetime(2025, 3, 7, 10, 45), "timed: DTEND")
check(str(events["timed@brivane"].get("summary")) == "Statistics, part 2; room B \u00b7 Maths", "timed: SUMMARY")

for uid, first, end in [("allday", datetime.date(2025, 12, 31), datetime.date(2026, 1, 2)),
                        ("backwards", datetime.date(2025, 3, 12), datetime.date(2025, 3, 13)),
                        ("weeklyday", datetime.date(2025, 3, 4), datetime.date(2025, 3, 5))]:
    start = value(uid, "dtstart")
    stop = value(uid, "dtend")
    check(type(start) is datetime.date and start == first, f"{uid}: DTSTART {start!r}")
    check(type(stop) is datetime.date and stop == end, f"{uid}: DTEND {stop!r}")

moment = events["moment@brivane"]
check(value("moment", "dtstart") == datetime.datetime(2025, 3, 9, 23, 59), "moment: DTSTART")
check(moment.get("dtend") is None, "moment: has a DTEND not after its start")

weekly = events["weekly@brivane"]
rule = weekly.get("rrule")
check(rule.get("FREQ") == ["WEEKLY"], f"weekly: FREQ {rule!r}")
check(rule.get("UNTIL") == [datetime.datetime(2025, 6, 30, 23, 59, 59)] and is_floating(rule.get("UNTIL")[0]),
      f"weekly: UNTIL {rule.get('UNTIL')!r}")
exdates = weekly.get("exdate")
exdates = exdates if isinstance(exdates, list) else [exdates]
days = [d.dt for group in exdates for d in group.dts]
check(days == [datetime.datetime(2025, 3, 10, 9, 15), datetime.datetime(2025, 4, 21, 9, 15)], f"weekly: EXDATE {days}")
check(str(weekly.get("description")) == "Line one\nline two\nline three\nback\\slash\tend",
      f"weekly: DESCRIPTION {str(weekly.get('description'))!r}")
check(str(weekly.get("location")) == "Aula 3, first floor", "weekly: LOCATION")

weeklyday = events["weeklyday@brivane"]
until = weeklyday.get("rrule").get("UNTIL")
check(until == [datetime.date(2025, 5, 27)] and type(until[0]) is datetime.date, f"weeklyday: UNTIL {until!r}")
exdates = weeklyday.get("exdate")
exdates = exdates if isinstance(exdates, list) else [exdates]
days = [d.dt for group in exdates for d in group.dts]
check(days == [datetime.date(2025, 4, 1)], f"weeklyday: EXDATE {days}")

title = "a" * 65 + "\U0001F600" + "b" * 71 + "\U0001F600" + "c" * 60
check(str(events["long@brivane"].get("summary")) == title, "long: SUMMARY does not unfold to the title")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"checked empty.ics and the {len(events)} events of planner.ics")
