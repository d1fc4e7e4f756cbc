// A shapefile layer of five points with three fields, and a copy of it under "new" + name with one
// more field, both written by ogr2ogr in a fresh device root; ogrinfo reads the result.
#pragma once

#include "app/map/tests/map_fixture.h"
#include "tests/support/command_output.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

class LayerSwapFixture : public MapFolderTest {
protected:
    void SetUp() override {
        MapFolderTest::SetUp();
        WriteHost("My Documents/pts.csv", "x,y,name,kind,height\n"
                                          "10,20,alpha,oak,1.5\n11,21,beta,elm,2.5\n12,22,gamma,ash,3.5\n"
                                          "13,23,delta,oak,4.5\n14,24,epsilon,fir,5.5\n");
        ASSERT_EQ(Run("ogr2ogr -f 'ESRI Shapefile' '" + Host("My Documents/pts.shp") + "' '" +
                      Host("My Documents/pts.csv") +
                      "' -oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y -oo AUTODETECT_TYPE=YES -sql "
                      "\"SELECT name, kind, height FROM pts\" -nln pts"),
                  0);
        std::remove(Host("My Documents/pts.csv").c_str());
    }
    // The copy of the layer with a Numeric field of width 7 added, as the attribute page writes it.
    void WriteCopy() {
        ASSERT_EQ(Run("ogr2ogr -f 'ESRI Shapefile' '" + Host("My Documents/newpts.shp") + "' '" +
                      Host("My Documents/pts.shp") +
                      "' -sql \"SELECT name, kind, height, CAST(NULL AS numeric(7,0)) AS depth FROM pts\" -nln newpts"),
                  0);
    }
    static int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }
    // ogrinfo's summary of a layer: its fields and feature count.
    std::string OgrSummary(const std::string& relative) const {
        return test_support::CommandOutput("ogrinfo -ro -so -al '" + Host(relative) + "' 2>&1");
    }
};
