# Puts the page together: the HTML template with its scripts (SCRIPTS, the
# names of files in SOURCE_DIR separated by commas, one after another in that
# order in the page's one script element), the engine that runs in the page's
# Web Worker, and the module (WebAssembly inside) that the engine starts.
# cmake -DTEMPLATE= -DSOURCE_DIR= -DSCRIPTS= -DENGINE= -DMODULE= -DOUTPUT= -P MakePage.cmake
file(READ ${TEMPLATE} page)
string(REPLACE "," ";" scripts "${SCRIPTS}")
set(script "")
foreach(name IN LISTS scripts)
  file(READ ${SOURCE_DIR}/${name} text)
  string(APPEND script "${text}\n")
endforeach()
file(READ ${ENGINE} engine)
file(READ ${MODULE} module)
foreach(part script engine module)
  string(FIND "${${part}}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the ${part} holds \"</script\", which would end its element in the page")
  endif()
endforeach()
# The three markers stand alone on their lines in the template.
string(REPLACE "/*@VANTERRA_MODULE@*/" "${module}" page "${page}")
string(REPLACE "/*@VANTERRA_ENGINE@*/" "${engine}" page "${page}")
string(REPLACE "/*@VANTERRA_SCRIPT@*/" "${script}" page "${page}")
file(WRITE ${OUTPUT}.part "${page}")
file(RENAME ${OUTPUT}.part ${OUTPUT})
