PRINTLN "Hello, world"
