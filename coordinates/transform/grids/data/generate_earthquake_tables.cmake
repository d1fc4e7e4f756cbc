# Writes the built-in earthquake and fault-plane tables of the crustal motion model as C++ arrays
# from the two committed CSV files. Run by the build: cmake -DQUAKES=... -DPLANES=... -DOUTPUT=... -P this.
file(STRINGS "${QUAKES}" quakeLines)
file(STRINGS "${PLANES}" planeLines)
list(REMOVE_AT quakeLines 0)
list(REMOVE_AT planeLines 0)

set(quakeRows "")
foreach(line IN LISTS quakeLines)
    string(REPLACE "," ";" f "${line}")
    list(GET f 1 latitude)
    list(GET f 2 westLongitude)
    list(GET f 3 radius)
    list(GET f 4 time)
    list(GET f 5 first)
    list(GET f 6 count)
    string(APPEND quakeRows "    {${latitude}, ${westLongitude}, ${radius}, ${time}, ${first}, ${count}},\n")
endforeach()

set(planeRows "")
foreach(line IN LISTS planeLines)
    string(REPLACE "," ";" f "${line}")
    list(SUBLIST f 2 9 values)
    string(REPLACE ";" ", " values "${values}")
    string(APPEND planeRows "    {${values}},\n")
endforeach()

list(LENGTH quakeLines quakeCount)
list(LENGTH planeLines planeCount)
file(WRITE "${OUTPUT}.new"
"// Generated from earthquakes.csv and fault_planes.csv by generate_earthquake_tables.cmake.
#include \"coordinates/transform/grids/earthquake_tables.h\"

namespace krav {
const int kEarthquakeCount = ${quakeCount};
const int kFaultPlaneCount = ${planeCount};
const EarthquakeRow kEarthquakeRows[] = {
${quakeRows}};
const FaultPlaneRow kFaultPlaneRows[] = {
${planeRows}};
} // namespace krav
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
