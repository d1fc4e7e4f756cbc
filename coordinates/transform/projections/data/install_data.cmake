# The projections' data below the library's data folder of a device root laid out as the default
# one ($XDG_DATA_HOME/veltra-field/device): the System 34/45 tables in Projection\System34.
include(GNUInstallDirs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/required/Projection/System34
        DESTINATION "${CMAKE_INSTALL_DATADIR}/veltra-field/device/Program Files/Required Data/Projection"
        FILES_MATCHING PATTERN "*.txt" PATTERN "README.md")
