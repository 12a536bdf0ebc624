#!/usr/bin/env python3
"""Writes emulator/lint/sim_names_table.cpp: the aircraft variables, key
events and unit names that the lint of gauges' scripts knows.

Source: the two lists of names taken from the simulator SDK's public
reference pages of the FSX / ESP 1.0 era ("Simulation Variables" and
"Event IDs"), one name a line with the columns `name, indexed, settable,
units as listed` (aircraft-variables.tsv) and `name` (key-events.tsv). The
unit names are those the variables' units column uses, cleaned of their
remarks ("Position (0 to 16K) ..." is "position"), together with the unit
names and synonyms of the SDK's table of units below. Names compare without
regard to case, so they are kept lower case for units and as listed for the
others.

    tools/make-sim-names.py AIRCRAFT_VARIABLES_TSV KEY_EVENTS_TSV > emulator/lint/sim_names_table.cpp
    make format    # lays the table out as the rest of the tree
"""
import re
import sys

# The SDK's table of units of measurement: the names and synonyms scripts
# write after the comma of a variable reference.
DOCUMENTED_UNITS = """
meter meters m centimeter centimeters cm kilometer kilometers km millimeter millimeters mm
mile miles decimile decimiles nautical_mile nautical_miles nmile nmiles decinmile decinmiles
foot feet ft inch inches in yard yards
square_inch square_inches sq_in in2 square_feet square_foot sq_ft ft2 square_yard square_yards sq_yd yd2
square_meter square_meters sq_m m2 square_centimeter square_centimeters sq_cm cm2
square_kilometer square_kilometers sq_km km2 square_mile square_miles sq_mi mi2
square_millimeter square_millimeters sq_mm mm2
cubic_inch cubic_inches cu_in in3 cubic_foot cubic_feet cu_ft ft3 cubic_yard cubic_yards cu_yd yd3
cubic_meter cubic_meters cu_m m3 cubic_centimeter cubic_centimeters cu_cm cm3
cubic_kilometer cubic_kilometers cu_km km3 cubic_millimeter cubic_millimeters cu_mm mm3
cubic_mile cubic_miles cu_mi mi3 liter liters gallon gallons quart quarts
kelvin rankine farenheit fahrenheit celsius celsius_scalar_16k celsius_scalar_256
radian radians round rounds degree degrees degree_latitude degree_longitude grad grads
degrees_latitude degrees_longitude
radian_per_second radians_per_second revolution_per_minute revolutions_per_minute rpm rpms
minute_per_round minutes_per_round nice_minute_per_round nice_minutes_per_round
degree_per_second degrees_per_second degree_per_second_squared degrees_per_second_squared
radian_per_second_squared radians_per_second_squared
meter_per_second meters_per_second m/s meter_per_minute meters_per_minute meters/minute
feet_per_second ft/s foot_per_second feet/second feet_per_minute foot_per_minute ft/min feet/minute
kilometer_per_hour kilometers_per_hour kph km/h mile_per_hour miles_per_hour mph
knot knots kt kts knots_scaler_128 knot_scaler_128 kts_scaler_128
mach machs mach_3d2_over_64k
meter_per_second_squared meters_per_second_squared feet_per_second_squared foot_per_second_squared
gforce g_force gforce_624_scaled
second seconds sec minute minutes min hour hours day days hour_over_10 hours_over_10 year years
watt watts ft_lb_per_second foot_pound_per_second foot_pounds_per_second
meter_cubed_per_second meters_cubed_per_second gallon_per_hour gallons_per_hour gph
liter_per_hour liters_per_hour
kilogram kilograms kg slug slugs geepound geepounds pound pounds lbs lb
kilogram_meter_squared kilogram_meters_squared slug_feet_squared slugs_feet_squared
pound_per_hour pounds_per_hour kilogram_per_second kilograms_per_second
ampere amperes amp amps volt volts
hertz hz kilohertz khz megahertz mhz frequency_bcd16 frequency_bcd32 frequency_adf_bcd32
bco16 bcd16 bcd32
kilogram_per_cubic_meter kilograms_per_cubic_meter slug_per_cubic_feet slugs_per_cubic_feet
slug/ft3 slugs/ft3 pound_per_gallon pounds_per_gallon lbs/gallon
pascal pascals newton_per_square_meter kilopascal kpa kgf_meter_squared
slug_per_feet_squared slugs_per_feet_squared
psi pound_per_square_inch pounds_per_square_inch psf pound_per_square_foot pounds_per_square_foot
psf_scaler_16k psi_scaler_16k psi_4_over_16k
millimeter_of_mercury millimeters_of_mercury mmhg centimeter_of_mercury centimeters_of_mercury cmhg
inch_of_mercury inches_of_mercury inhg atmosphere atmospheres atm
millimeter_of_water millimeters_of_water bar bars hectopascal hectopascals hpa
millibar millibars mbar mbars boost_cmhg boost_inhg boost_psi
newton_meter newton_meters n_m foot_pound foot_pounds lbf-feet ft-lbs foot-pound foot-pounds
kilogram_meter kilogram_meters poundal_feet
part half third percent percentage percent_over_100 percent_scaler_16k percent_scaler_32k
percent_scaler_2pow23 number numbers bool boolean enum mask flags string
position position_16k position_32k position_128 per_radian per_degree per_second scalar
keyframe keyframes ratio
"""


def clean_unit(text):
    """The unit names one cell of the units column gives (lower case)."""
    names = []
    for part in re.split(r"\bor\b|,", re.sub(r"\(.*", "", text)):
        part = part.strip().rstrip(".").lower()
        if not part or part.startswith(("simconnect", "lla", "variable length", "units as listed")):
            continue
        if part.startswith("string"):
            part = "string"
        names.append(re.sub(r"\s+", " ", part))
    return names


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main(variables_path, events_path):
    variables = []
    units = set(word.replace("_", " ") for word in DOCUMENTED_UNITS.split())
    with open(variables_path, encoding="utf-8") as source:
        for line in source:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            name, indexed, settable = fields[0].strip(), fields[1].strip(), fields[2].strip()
            variables.append((name, indexed == "yes", settable == "yes"))
            if len(fields) > 3:
                units.update(clean_unit(fields[3]))
    events = []
    with open(events_path, encoding="utf-8") as source:
        for line in source:
            if line.startswith("#") or not line.strip():
                continue
            events.append(line.strip())
    # Sorted without regard to case, as they are looked up.
    variables = sorted(set(variables), key=lambda entry: entry[0].upper())
    events = sorted(set(events), key=str.upper)
    out = sys.stdout
    out.write("// Generated by tools/make-sim-names.py from the FSX/ESP-era lists of the\n"
              "// simulator's aircraft variables and key events and its table of units;\n"
              "// do not edit, run the script again. Sorted without regard to case.\n")
    out.write('#include "emulator/lint/sim_names.h"\n\n')
    out.write("const AircraftVariableName kAircraftVariables[] = {\n")
    for name, indexed, settable in variables:
        out.write("    {%s, %s, %s},\n" % (quoted(name), "true" if indexed else "false",
                                           "true" if settable else "false"))
    out.write("};\nconst std::size_t kAircraftVariableCount = sizeof(kAircraftVariables) / "
              "sizeof(kAircraftVariables[0]);\n\n")
    out.write("const char* const kKeyEvents[] = {\n")
    for name in events:
        out.write("    %s,\n" % quoted(name))
    out.write("};\nconst std::size_t kKeyEventCount = sizeof(kKeyEvents) / sizeof(kKeyEvents[0]);\n\n")
    out.write("const char* const kUnitNames[] = {\n")
    for name in sorted(units):
        out.write("    %s,\n" % quoted(name))
    out.write("};\nconst std::size_t kUnitNameCount = sizeof(kUnitNames) / sizeof(kUnitNames[0]);\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
