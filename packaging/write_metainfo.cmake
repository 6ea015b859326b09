# cmake -DTEMPLATE=<.xml.in> -DOUTPUT=<.xml> -DVERSION=<x.y.z> [-DSCREENSHOT_URL=<https://...>] -P write_metainfo.cmake
# Writes the AppStream metainfo from its template. AppStream takes screenshots
# only as web addresses: with one, the main window's screenshot is listed;
# without, the metainfo has no screenshots.
set(VIVIVODOD_METAINFO_SCREENSHOTS "")
if(SCREENSHOT_URL)
    string(CONCAT VIVIVODOD_METAINFO_SCREENSHOTS
        "  <screenshots>\n"
        "    <screenshot type=\"default\">\n"
        "      <caption>The main window</caption>\n"
        "      <image>${SCREENSHOT_URL}</image>\n"
        "    </screenshot>\n"
        "  </screenshots>\n")
endif()
set(PROJECT_VERSION ${VERSION})
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
