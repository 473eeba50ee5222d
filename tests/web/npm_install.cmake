# Installs the browser tests' npm packages (axe-core) as tests/web/package-lock.json pins them, into
# DEST/node_modules: cmake -DSOURCE=<tests/web> -DDEST=<folder> -DNPM=<npm> -P npm_install.cmake
# npm ci takes exactly the lockfile's versions and checks each package's integrity hash; nothing
# of the package runs (--ignore-scripts).
if(NOT NPM OR NPM MATCHES "-NOTFOUND$|not-found$")
  message(FATAL_ERROR "no npm: the browser tests' accessibility checker comes from npm (apt-get install npm; "
                      "./build.sh test installs it)")
endif()
file(MAKE_DIRECTORY ${DEST})
file(COPY ${SOURCE}/package.json ${SOURCE}/package-lock.json DESTINATION ${DEST})
if(EXISTS ${DEST}/node_modules/axe-core/axe.min.js AND ${DEST}/node_modules/.package-lock.json IS_NEWER_THAN ${SOURCE}/package-lock.json)
  return()  # installed from this lockfile already
endif()
execute_process(COMMAND ${NPM} ci --no-audit --no-fund --ignore-scripts --loglevel=error
                WORKING_DIRECTORY ${DEST} TIMEOUT 300 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "npm ci in ${DEST} failed (${status}): the npm registry must be reachable once to install axe-core")
endif()
