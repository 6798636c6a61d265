# Puts the page together: the HTML template with its script, the engine that
# runs in the page's Web Worker, and the module (WebAssembly inside) that the
# engine starts; the page's script comes after the script that starts the
# engines (ENGINES). cmake -DTEMPLATE= -DSCRIPT= -DENGINES= -DENGINE= -DMODULE= -DOUTPUT= -P MakePage.cmake
file(READ ${TEMPLATE} page)
file(READ ${ENGINES} engines)
file(READ ${SCRIPT} script)
string(PREPEND script "${engines}\n")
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
